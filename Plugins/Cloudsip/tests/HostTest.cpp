// The PLY reader as the viewer program loads it, beside the scene-file plug-ins: registration,
// instance order, the dialog filters and a read through the loaded library.

#include "IPlugin.h"
#include "LogCapture.h"
#include "OSGName.h"
#include "PluginHost.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "PlyFiles.h"
#include "RegistrationChecks.h"
#include "Uuid.h"

#include <gtest/gtest.h>

namespace {

const std::string cloudsipId = "2bf25ea0-9aa6-4d00-878b-c1b76285c42b";

// Casts across from the file interface to the plug-in interface. A null pointer or an object that
// is no IPlugin gives an empty string, so a missing reader or writer shows up as a failed name
// comparison and not as a crash.
std::string instanceName(IFileIO* fileIO)
{
    auto* plugin = dynamic_cast<IPlugin*>(fileIO);
    return plugin ? plugin->getInstanceInfo()->getName() : std::string();
}

TEST(CloudsipHost, RegistersAsThePlyLoader)
{
    VyrTest::LogCapture log;
    PluginHost host{CLOUDSIP_LIBRARY};
    const PluginRegistration* r =
        expectOnlyRegistration(*host.kernel->getPluginRegistry(), "PLYLoader", Util::uuidFromString(cloudsipId, false),
                               "PLY Loader Plugin", 9999);
    // Both checks have to end the test here, because the lines below dereference the registration
    // and the reader.
    ASSERT_NE(r, nullptr);
    ASSERT_NE(host.reader(), nullptr);
    EXPECT_EQ(instanceName(host.reader()), "PLYLoader_Default");
    EXPECT_EQ(host.reader()->getFilter(), "Polygon File Format (*.ply)");
    // The id asked for here is the class id of the plug-in, and the expected answer to it is null.
    EXPECT_EQ(dynamic_cast<IPlugin*>(host.reader())->queryInterface(*r->classId), nullptr);
}

// The PLY reader is created first and so asked first for every suffix.
TEST(CloudsipHost, ComesBeforeTheSceneFileReaderAndTakesPlyFiles)
{
    VyrTest::LogCapture log;
    // The PLY library is named last, yet its reader is expected at the front of the list, so the
    // order checked here is not the order of the library names.
    PluginHost host{SCENESIP_LIBRARY, SCENEDROP_LIBRARY, CLOUDSIP_LIBRARY};
    const std::list<INodeReader*> readers = host.readers();
    // Has to stop the test on a wrong size, since front() and back() on an empty list are
    // undefined.
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(instanceName(readers.front()), "PLYLoader_Default");
    EXPECT_EQ(instanceName(readers.back()), "OSGLoaderPlugin_Default");
    EXPECT_EQ(instanceName(host.writer()), "OSGWriterPlugin_Default");
    EXPECT_LT(log.indexOf("Instantiate PLYLoader"), log.indexOf("Instantiate OSGLoaderPlugin"));

    // The capital letters in the path check that a suffix taken with fileSuffix finds the reader
    // whatever its case.
    EXPECT_EQ(IFileIO::findForSuffix(readers, IFileIO::fileSuffix("/data/Scan.PLY")), readers.front());
    EXPECT_EQ(IFileIO::findForSuffix(readers, "osb"), readers.back());
    const std::string filter = IFileIO::createReaderFilter(host.kernel.get(), true, true);
    EXPECT_NE(filter.find("Polygon File Format (*.ply)"), std::string::npos) << filter;
    // The text breaks off after the second asterisk on purpose: the PLY pattern comes first in the
    // combined entry and at least one more pattern follows it.
    EXPECT_NE(filter.find("All Supported Files (*.ply *"), std::string::npos) << filter;

    // A read through the loaded library.
    VyrTest::TempDir files;
    const std::string path = files.write("cloud.ply", PlyFiles::ascii("element vertex 2\nproperty float x\n"
                                                                      "property float y\nproperty float z\n",
                                                                      "1 2 3\n4 5 6\n"));
    OSG::NodeRecPtr node = readers.front()->read(path);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(OSG::getName(node), "Geometry created by PLY reader");
    EXPECT_TRUE(log.contains("[PLYLoader] Found Elements:[Vertices: 2 | Faces: 0]"));

    // Drops the messages of the good read, so the error found below can only come from the bad
    // file.
    log.clear();
    // The file has the magic line but neither a format line nor end_header, so its header is
    // incomplete and the read has to return null.
    EXPECT_EQ(readers.front()->read(files.write("bad.ply", "ply\n")), nullptr);
    EXPECT_TRUE(log.contains("Cannot load file '"));
}

TEST(CloudsipHost, InstantiationFileCanDisableIt)
{
    VyrTest::LogCapture log;
    // The second argument is the text of the instantiation file: the class id followed by 0 turns
    // that plug-in off. The scene-file library is loaded too, so the one reader left shows that
    // only the named plug-in was skipped.
    PluginHost host({CLOUDSIP_LIBRARY, SCENESIP_LIBRARY}, cloudsipId + " 0\n");
    ASSERT_EQ(host.readers().size(), 1u);
    EXPECT_EQ(instanceName(host.reader()), "OSGLoaderPlugin_Default");
    EXPECT_TRUE(log.contains("Skip instantiation of PLYLoader (DISABLED)"));
}

} // namespace
