// Stand-ins for the plug-ins the main window hooks into its viewers, under their class identifiers,
// and a reader: "TestPickmark" (selection), "TestNavigation" (navigation; not auto-created, so the
// window's look-up creates it) and "TestSceneReader", which reads "*.tscn" files that exist into a
// group node named after the file. Each records the calls it gets (see TestCallRecorder.h).

#include "IFileIO.h"
#include "INavigationPlugin.h"
#include "IOSGViewer.h"
#include "IPickmark.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "TestCallRecorder.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// Keeps the records printable for a null widget. A widget without an object name gives an empty
// string, so the two cases stay distinct in the records.
std::string nameOf(QWidget* widget)
{
    return widget ? widget->objectName().toStdString() : std::string("null");
}

class TestPickmark : public Plugin, public IPickmark, public TestCallRecorder
{
public:
    TestPickmark(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
        , TestCallRecorder("TestPickmark")
    {}

    HI::InputMapper* createInputMapper(QWidget* renderView, IOSGViewer*, std::shared_ptr<IOSGModel> model,
                                       ConfigFileLocation) override
    {
        record("createInputMapper " + nameOf(renderView) + " " + (model ? "model" : "null"));
        // Shares ownership, so a model lives at least until releaseModels or the end of this
        // plug-in. A null model is stored as well.
        m_models.push_back(model);
        return nullptr;
    }
    void releaseModels() override
    {
        record("releaseModels");
        // Gives up this plug-in's shares; a model with no other owner is destroyed here.
        m_models.clear();
    }

private:
    std::vector<std::shared_ptr<IOSGModel>> m_models;
};

// Keeps no link to the views or viewers it is given: a viewer is at most compared with null, so
// the records are the only trace of a call.
class TestNavigation : public Plugin, public Navigation::INavigationPlugin, public TestCallRecorder
{
public:
    TestNavigation(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
        , TestCallRecorder("TestNavigation")
    {}

    void attachNavigator(const std::string& viewerName, QWidget* renderView, IOSGViewer* viewer) override
    {
        // The suffix appears only for a null viewer; a normal call ends with the view's name.
        record("attachNavigator " + viewerName + " " + nameOf(renderView) + (viewer ? "" : " without viewer"));
    }
    void detachNavigator(QWidget* renderView) override { record("detachNavigator " + nameOf(renderView)); }
    void resetView(IOSGViewer*, OSG::Vec3f view, OSG::Vec3f up) override
    {
        // std::to_string writes six decimals, so a view of (0, 0, -1) is recorded as "0.000000
        // 0.000000 -1.000000". Expected texts must match that form exactly.
        record("resetView " + std::to_string(view[0]) + " " + std::to_string(view[1]) + " " + std::to_string(view[2])
               + " up " + std::to_string(up[0]) + " " + std::to_string(up[1]) + " " + std::to_string(up[2]));
    }
};

class TestSceneReader : public Plugin, public IReader<OSG::NodeRecPtr>, public TestCallRecorder
{
public:
    TestSceneReader(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
        , TestCallRecorder("TestSceneReader")
    {}

    std::string getFilter() override { return "Test scene (*.tscn)"; }
    OSG::NodeRecPtr read(const std::string& path) override
    {
        // Recorded before the file is checked, so failed reads show up too.
        record("read " + path);
        const QFileInfo file(QString::fromStdString(path));
        // A directory or a missing path gives a null node. The extension is not checked here; the
        // filter only describes it.
        if (!file.isFile())
            return nullptr;
        OSG::NodeRecPtr node = OSG::Node::create();
        OSG::GroupRecPtr group = OSG::Group::create();
        // The group becomes the node's core, and the node then keeps it alive after the local
        // pointer goes.
        node->setCore(group);
        // Only the last suffix and the folder are dropped: "dir/a.b.tscn" gives "a.b". The file's
        // content is never read, so an empty file will do.
        OSG::setName(node, file.completeBaseName().toStdString());
        return node;
    }
};

// 915dbdfb-f01a-48a8-9ccb-d34db2557e39: the selection plug-in's class.
const boost::uuids::uuid pickmarkId = {
    {0x91, 0x5d, 0xbd, 0xfb, 0xf0, 0x1a, 0x48, 0xa8, 0x9c, 0xcb, 0xd3, 0x4d, 0xb2, 0x55, 0x7e, 0x39}};
// 7E90E8AB-38C0-4a7e-B762-F93000715199: the navigation plug-in's class.
const boost::uuids::uuid navigationId = {
    {0x7e, 0x90, 0xe8, 0xab, 0x38, 0xc0, 0x4a, 0x7e, 0xb7, 0x62, 0xf9, 0x30, 0x00, 0x71, 0x51, 0x99}};
const boost::uuids::uuid readerId = {
    {0x5c, 0x1e, 0x0a, 0x61, 0x7d, 0x22, 0x4e, 0x0b, 0x9a, 0x11, 0x30, 0x00, 0x00, 0x00, 0x00, 0x03}};

// The factory takes the registration's own address as a template argument, so the registration
// must stay a namespace-scope object. The identifier is passed by pointer and therefore stands
// above it, in static storage too.
PluginRegistration pickmark("TestPickmark", &pickmarkId, &createPlugin<TestPickmark, &pickmark>,
                            "Stands in for selection", "tests", 1, true, 1000000, nullptr);
PluginRegistration navigation("TestNavigation", &navigationId, &createPlugin<TestNavigation, &navigation>,
                              "Stands in for navigation", "tests", 1, false, 1000, nullptr);
PluginRegistration reader("TestSceneReader", &readerId, &createPlugin<TestSceneReader, &reader>, "Reads test scenes",
                          "tests", 1, true, 9999, nullptr);

} // namespace
