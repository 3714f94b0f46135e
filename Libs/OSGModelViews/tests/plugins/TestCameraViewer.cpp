// A stand-in for the viewer plug-in, under the viewer's class identifier, whose render window holds
// one perspective camera: enough for requests that reach the default viewer's camera.

#include "Plugin.h"
#include "PluginCreate.h"
#include "ViewerStubs.h"

#include "OSGPerspectiveCamera.h"

namespace {

class TestCameraViewer : public Plugin, public ViewerStubs::Viewer, public ViewerStubs::RenderWindow
{
public:
    using Plugin::Plugin;

    void setModel(std::shared_ptr<IOSGModel> model) override { ViewerStubs::Viewer::setModel(std::move(model)); }
    std::shared_ptr<IOSGModel> getModel() override { return ViewerStubs::Viewer::getModel(); }
    IOSGRenderWindow* getRenderWindow() override { return this; }

    OSG::CameraRecPtr getCamera() override
    {
        if (!m_camera)
            m_camera = OSG::PerspectiveCamera::create();
        return m_camera;
    }

private:
    OSG::CameraRecPtr m_camera;
};

// 223fb851-8523-11b1-560f-61c2463f6d29: the viewer plug-in's class.
const boost::uuids::uuid viewerId = {
    {0x22, 0x3f, 0xb8, 0x51, 0x85, 0x23, 0x11, 0xb1, 0x56, 0x0f, 0x61, 0xc2, 0x46, 0x3f, 0x6d, 0x29}};

PluginRegistration viewer("TestCameraViewer", &viewerId, &createPlugin<TestCameraViewer, &viewer>,
                          "Stands in for the viewer with a camera", "tests", 1, true, 100000, nullptr);

} // namespace
