// A reader and a writer of the scene graph's own scene files, as the scene-file plug-ins are
// built: one filter entry per suffix the scene-file handler reads (writes).

#include "IFileIO.h"
#include "ITestFileIO.h"
#include "OSGSceneFileHandler.h"
#include "Plugin.h"
#include "PluginCreate.h"

#include <list>

namespace {

// Registers two plug-ins that hand reading and writing of scene graph nodes to the
// SceneFileHandler singleton. Both filters come from filterOf, which asks the handler for the
// suffixes that fit the flags and joins one entry for each with ";;". Suffixes "osb" and "bin"
// would give "osb (*.osb);;bin (*.bin)", and no suffixes give an empty string. The handler is
// asked again at each call, so nothing is cached here.
std::string filterOf(OSG::UInt32 flags)
{
    std::list<const OSG::Char8*> suffixes;
    OSG::SceneFileHandler::the()->getSuffixList(suffixes, flags);
    std::string filter;
    for (const OSG::Char8* suffix : suffixes)
        filter += (filter.empty() ? "" : ";;") + std::string(suffix) + " (*." + suffix + ")";
    return filter;
}

class SceneFileReader : public Plugin, public IReader<OSG::NodeRecPtr>
{
public:
    using Plugin::Plugin;
    std::string getFilter() override { return filterOf(OSG::SceneFileType::OSG_READ_SUPPORTED); }
    OSG::NodeRecPtr read(const std::string& path) override { return OSG::SceneFileHandler::the()->read(path.c_str()); }
};

class SceneFileWriter : public Plugin, public IWriter<OSG::NodeRecPtr>
{
public:
    using Plugin::Plugin;
    std::string getFilter() override { return filterOf(OSG::SceneFileType::OSG_WRITE_SUPPORTED); }
    bool write(const OSG::NodeRecPtr& node, const std::string& path) override
    {
        return OSG::SceneFileHandler::the()->write(node, path.c_str());
    }
};

// The ids stand above the registrations because variables of one file are initialized in order,
// and each registration takes the address of its id.
const boost::uuids::uuid readerId = VYR_FILEIO_TEST_UUID(0x11);
const boost::uuids::uuid writerId = VYR_FILEIO_TEST_UUID(0x12);

// The registration names its own address as a template argument of createPlugin, so it needs
// static storage and cannot become an automatic variable.
PluginRegistration reader("SceneFileReader", &readerId, &createPlugin<SceneFileReader, &reader>, "scene files", "tests",
                          1, true, 10000, nullptr);
PluginRegistration writer("SceneFileWriter", &writerId, &createPlugin<SceneFileWriter, &writer>, "scene files", "tests",
                          1, true, 10000, nullptr);

} // namespace
