// Stereo and cluster rendering of the render view: the ports and eye cameras of each stereo mode, the
// eye separation that follows the scene, the two eye images side by side, the fall-back without stereo
// buffers, and the cluster window that keeps its settings and draws locally.

#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"
#include "SceneGraphLogCapture.h"

#include "OSGMultiDisplayWindow.h"
#include "OSGOrthographicCamera.h"
#include "OSGProjectionCameraDecorator.h"
#include "OSGShearedStereoCameraDecorator.h"
#include "OSGStereoBufferViewport.h"
#include "OSGThread.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// A render view whose OpenGL format is taken to have stereo buffers (the test's X server has none).
class QuadBufferView : public OSGRenderView
{
public:
    using OSGRenderView::OSGRenderView;

protected:
    bool hasStereoBuffers() const override { return true; }
};

struct PortLayout
{
    OSG::Viewport* port;
    float left, bottom, right, top;
    bool enabled;
};

// The gizmo's port, last; its corner is its own.
PortLayout gizmoLayout(OSG::Viewport* port)
{
    return {port, 0.f, 0.f, 0.f, 0.f, true};
}

void expectPorts(OSG::Window* window, const std::vector<PortLayout>& expected)
{
    ASSERT_EQ(window->getNPorts(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("port " + std::to_string(i));
        OSG::Viewport* port = window->getPort(static_cast<OSG::UInt32>(i));
        EXPECT_EQ(port, expected[i].port);
        if (i + 1 == expected.size())
            continue; // the gizmo's port keeps its own corner
        EXPECT_FLOAT_EQ(port->getLeft(), expected[i].left);
        EXPECT_FLOAT_EQ(port->getBottom(), expected[i].bottom);
        EXPECT_FLOAT_EQ(port->getRight(), expected[i].right);
        EXPECT_FLOAT_EQ(port->getTop(), expected[i].top);
        EXPECT_EQ(port->getEnabled(), expected[i].enabled);
    }
}

// The eye camera of a port: a sheared stereo decorator of `camera` for the eye.
void expectShearedEye(OSG::Viewport* port, OSG::Camera* camera, bool leftEye)
{
    auto* eye = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(port->getCamera());
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->getDecoratee(), camera);
    EXPECT_EQ(eye->getLeftEye(), leftEye);
}

// The mean column of the reddish pixels in columns [from, to), relative to `from`; -1 without any.
double redColumn(const QImage& image, int from, int to)
{
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            if (isReddish(image.pixelColor(x, y))) {
                sum += x - from;
                ++count;
            }
    return count > 0 ? sum / count : -1.0;
}

class StereoView : public ::testing::Test
{
protected:
    void makeWindow(int stereoMode, const ClusterSettings& cluster = ClusterSettings())
    {
        window = showViewerWindow(env, 400, 200, "Viewer_Default", stereoMode, cluster);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { window.reset(); }

    OSG::Viewport* gizmoPort() { return view->getCoordinateSystemOverlay().getViewport(); }
    // What a model command does after it changed the scene.
    void sendContentChanged()
    {
        OSG::commitChanges();
        ModelEvent event = ModelEvent::initKind0(0);
        event.setModelId(env.model->getId());
        env.kernel.getEventSystem()->dispatch(event);
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
};

TEST_F(StereoView, SideBySideModesSplitTheWindowAndSwapTheEyes)
{
    makeWindow(STEREO_SIDE_BY_SIDE_LR);
    OSG::Window* osgWindow = view->getWindow();
    OSG::Viewport* port = view->getViewport();
    ASSERT_EQ(osgWindow->getNPorts(), 3u);
    OSG::Viewport* second = osgWindow->getPort(1);
    expectPorts(osgWindow,
                {{port, 0.f, 0.f, 0.5f, 1.f, true}, {second, 0.5f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmoPort())});
    EXPECT_EQ(second->getRoot(), port->getRoot());
    expectShearedEye(port, view->getCamera(), true);
    expectShearedEye(second, view->getCamera(), false);

    view->setStereoMode(STEREO_SIDE_BY_SIDE_RL);
    EXPECT_EQ(view->getStereoMode(), STEREO_SIDE_BY_SIDE_RL);
    expectPorts(osgWindow,
                {{port, 0.f, 0.f, 0.5f, 1.f, true}, {second, 0.5f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmoPort())});
    expectShearedEye(port, view->getCamera(), false);
    expectShearedEye(second, view->getCamera(), true);

    // Another camera type is seen through the same eyes.
    view->setCameraTypeWrapper("Orthographic");
    ASSERT_NE(dynamic_cast<OSG::OrthographicCamera*>(view->getCamera().get()), nullptr);
    expectShearedEye(port, view->getCamera(), false);
    expectShearedEye(second, view->getCamera(), true);

    view->setStereoMode(STEREO_NONE);
    expectPorts(osgWindow, {{port, 0.f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmoPort())});
    EXPECT_EQ(port->getCamera(), view->getCamera().get());
    EXPECT_EQ(second->getRoot(), nullptr);
    EXPECT_EQ(second->getCamera(), nullptr);

    // Switched on after construction, the second half still comes right after the first.
    view->setStereoMode(STEREO_SIDE_BY_SIDE_LR);
    expectPorts(osgWindow,
                {{port, 0.f, 0.f, 0.5f, 1.f, true}, {second, 0.5f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmoPort())});
    expectShearedEye(port, view->getCamera(), true);
}

TEST_F(StereoView, EyeSeparationAndZeroParallaxFollowTheScene)
{
    makeWindow(STEREO_SIDE_BY_SIDE_LR);
    auto* left = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(view->getViewport()->getCamera());
    auto* right = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(view->getWindow()->getPort(1)->getCamera());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const float separation = left->getEyeSeparation(), zeroParallax = left->getZeroParallaxDistance();

    // An empty scene leaves the eyes as they are.
    sendContentChanged();
    EXPECT_FLOAT_EQ(left->getEyeSeparation(), separation);
    EXPECT_FLOAT_EQ(left->getZeroParallaxDistance(), zeroParallax);

    // The scene's centre 18 units in front of the camera.
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 2.f, -18.f);
    sendContentChanged();
    for (auto* eye : {left, right}) {
        EXPECT_NEAR(eye->getEyeSeparation(), 0.65f, 1e-4);
        EXPECT_NEAR(eye->getZeroParallaxDistance(), 18.f, 1e-4);
    }
    // The left eye sits half the separation to the left: its view is moved to the right.
    OSG::Matrix leftShift, rightShift;
    left->getProjectionTranslation(leftShift, 200, 200);
    right->getProjectionTranslation(rightShift, 200, 200);
    EXPECT_NEAR(leftShift[3][0], 0.325f, 1e-5);
    EXPECT_NEAR(rightShift[3][0], -0.325f, 1e-5);

    // A camera that moved closer halves both.
    OSG::Matrix moved;
    moved.setTranslate(0.f, 0.f, -9.f);
    dynamic_cast<OSG::Transform*>(view->getCamera()->getBeacon()->getCore())->setMatrix(moved);
    view->updateStereoSettings();
    EXPECT_NEAR(left->getEyeSeparation(), 0.325f, 1e-4);
    EXPECT_NEAR(left->getZeroParallaxDistance(), 9.f, 1e-4);
}

TEST_F(StereoView, SideBySideFramesShowTwoDifferentEyeImages)
{
    makeWindow(STEREO_SIDE_BY_SIDE_LR);
    // A near red box in front of a far blue one: the near box lies before the zero-parallax plane.
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 1.f, -3.f);
    addBox(*env.model, OSG::Color3f(0.1f, 0.1f, 0.9f), 4.f, -30.f);
    sendContentChanged();
    FrameGrabber grabber(*view);
    const QImage lr = grabber.frame();
    ASSERT_FALSE(lr.isNull());
    const int half = lr.width() / 2;
    const double leftHalf = redColumn(lr, 0, half), rightHalf = redColumn(lr, half, 2 * half);
    ASSERT_GE(leftHalf, 0.0);
    ASSERT_GE(rightHalf, 0.0);
    // Seen by the left eye, a point before the zero-parallax plane moves right; by the right eye, left.
    EXPECT_GT(leftHalf - rightHalf, 10.0) << leftHalf << " " << rightHalf;

    view->setStereoMode(STEREO_SIDE_BY_SIDE_RL);
    const QImage rl = grabber.frame();
    EXPECT_NEAR(redColumn(rl, 0, half), rightHalf, 1.0);
    EXPECT_NEAR(redColumn(rl, half, 2 * half), leftHalf, 1.0);
}

TEST_F(StereoView, QuadBufferWithoutStereoBuffersFallsBackWithAnError)
{
    // The test's X server offers no stereo visual, so even a view built for quad buffers has none.
    for (const int constructed : {int(STEREO_NONE), int(STEREO_QUAD_BUFFER)}) {
        SCOPED_TRACE(constructed);
        VyrTest::LogCapture log;
        makeWindow(constructed);
        ASSERT_FALSE(view->format().stereo());
        for (const int requested : {int(STEREO_QUAD_BUFFER), OSGRenderView::StereoQuadBufferProjection}) {
            view->setStereoMode(requested);
            EXPECT_EQ(view->getStereoMode(), STEREO_NONE);
            expectPorts(view->getWindow(), {{view->getViewport(), 0.f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmoPort())});
        }
        const std::string line = log.find("Quad buffer stereo requested, but not supported by OpenGL context.");
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
        window.reset();
    }
}

TEST_F(StereoView, QuadBufferModesUseTheEyePortsAfterTheMonoPort)
{
    makeWindow(STEREO_NONE);
    IOSGRenderWindow::PipelineList pipelines;
    {
        QuadBufferView quad(window.get(), &env.kernel, window->getCommandFactory(), &pipelines, nullptr, "Quad_View",
                            true, false, STEREO_NONE, ClusterSettings());
        OSG::Window* osgWindow = quad.getWindow();
        OSG::Viewport* port = quad.getViewport();
        OSG::Viewport* gizmo = quad.getCoordinateSystemOverlay().getViewport();
        OSG::Camera* camera = quad.getCamera();
        addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 2.f, -18.f);
        OSG::commitChanges();

        // Switched on after construction: the eye ports follow the mono port, the gizmo's stays last.
        quad.setStereoMode(STEREO_QUAD_BUFFER);
        ASSERT_EQ(osgWindow->getNPorts(), 4u);
        auto* leftPort = dynamic_cast<OSG::StereoBufferViewport*>(osgWindow->getPort(1));
        auto* rightPort = dynamic_cast<OSG::StereoBufferViewport*>(osgWindow->getPort(2));
        ASSERT_NE(leftPort, nullptr);
        ASSERT_NE(rightPort, nullptr);
        EXPECT_TRUE(leftPort->getLeftBuffer() && !leftPort->getRightBuffer());
        EXPECT_TRUE(rightPort->getRightBuffer() && !rightPort->getLeftBuffer());
        expectPorts(osgWindow, {{port, 0.f, 0.f, 1.f, 1.f, false},
                                {leftPort, 0.f, 0.f, 1.f, 1.f, true},
                                {rightPort, 0.f, 0.f, 1.f, 1.f, true},
                                gizmoLayout(gizmo)});
        EXPECT_EQ(leftPort->getRoot(), port->getRoot());
        expectShearedEye(leftPort, camera, true);
        expectShearedEye(rightPort, camera, false);
        auto* leftEye = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(leftPort->getCamera());
        EXPECT_NEAR(leftEye->getZeroParallaxDistance(), 18.f, 1e-4);

        // Mode 4: projection eyes of the user in front of the surface.
        quad.setStereoMode(OSGRenderView::StereoQuadBufferProjection);
        expectPorts(osgWindow, {{port, 0.f, 0.f, 1.f, 1.f, false},
                                {leftPort, 0.f, 0.f, 1.f, 1.f, true},
                                {rightPort, 0.f, 0.f, 1.f, 1.f, true},
                                gizmoLayout(gizmo)});
        auto* left = dynamic_cast<OSG::ProjectionCameraDecorator*>(leftPort->getCamera());
        auto* right = dynamic_cast<OSG::ProjectionCameraDecorator*>(rightPort->getCamera());
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_TRUE(left->getLeftEye());
        EXPECT_FALSE(right->getLeftEye());
        for (auto* eye : {left, right}) {
            EXPECT_EQ(eye->getDecoratee(), camera);
            ASSERT_NE(eye->getUser(), nullptr);
            EXPECT_EQ(eye->getUser()->getParent(), camera->getBeacon());
            EXPECT_FLOAT_EQ(eye->getNear(), 0.1f);
            EXPECT_FLOAT_EQ(eye->getFar(), 1000.f);
            EXPECT_FLOAT_EQ(eye->getEyeSeparation(), 0.065f);
            ASSERT_EQ(eye->getMFSurface()->size(), 4u);
            EXPECT_EQ((*eye->getMFSurface())[0], OSG::Pnt3f(-0.262f, -0.1475f, -1.f));
            EXPECT_EQ((*eye->getMFSurface())[2], OSG::Pnt3f(0.262f, 0.1475f, -1.f));
        }
        // The user's head pose moves the eyes: the surface seen from further away looks smaller.
        OSG::Matrix before, after;
        left->getProjection(before, 200, 200);
        OSG::Matrix head;
        head.setTranslate(0.f, 0.f, 1.f);
        quad.setUserMatrix(head);
        left->getProjection(after, 200, 200);
        EXPECT_GT(after[0][0], before[0][0] * 1.5f);

        // Back to side by side: the eye ports leave, the second half takes their place.
        quad.setStereoMode(STEREO_SIDE_BY_SIDE_LR);
        ASSERT_EQ(osgWindow->getNPorts(), 3u);
        expectPorts(osgWindow, {{port, 0.f, 0.f, 0.5f, 1.f, true},
                                {osgWindow->getPort(1), 0.5f, 0.f, 1.f, 1.f, true},
                                gizmoLayout(gizmo)});
        EXPECT_EQ(leftPort->getParent(), nullptr);
        EXPECT_EQ(leftPort->getCamera(), nullptr);
        quad.setStereoMode(STEREO_QUAD_BUFFER);
        quad.setStereoMode(STEREO_NONE);
        expectPorts(osgWindow, {{port, 0.f, 0.f, 1.f, 1.f, true}, gizmoLayout(gizmo)});
        EXPECT_EQ(port->getCamera(), camera);
    }
    for (IRenderPipeline* pipeline : pipelines)
        delete pipeline;
}

TEST_F(StereoView, AClusterWindowKeepsItsSettingsAndDrawsLocally)
{
    ClusterSettings cluster;
    cluster.mode = 1;
    cluster.connectionType = "Multicast";
    cluster.serviceAddress = "127.0.0.1";
    cluster.servicePort = 9000;
    cluster.connectionInterface = "lo";
    cluster.servers = {"a", "b"};
    std::size_t said = 0;
    QImage first;
    {
        OSGTest::SceneGraphLogCapture osgLog;
        makeWindow(STEREO_NONE, cluster);
        addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
        FrameGrabber grabber(*view);
        first = grabber.frame();
        grabber.frame();
        OSG::osgLog().flushMessage();
        said = osgLog.count("cluster rendering not supported in this build");
    }

    auto* multi = dynamic_cast<OSG::MultiDisplayWindow*>(view->getWindow().get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getConnectionType(), "Multicast");
    EXPECT_EQ(multi->getServiceAddress(), "127.0.0.1");
    EXPECT_EQ(multi->getServicePort(), 9000u);
    const std::vector<std::string> servers(multi->getMFServers()->begin(), multi->getMFServers()->end());
    EXPECT_EQ(servers, (std::vector<std::string>{"a", "b"}));
    // The connection interface is the servers' business, not the view's.
    EXPECT_EQ(multi->getConnectionInterface(), "");
    EXPECT_EQ(said, 1u);
    ASSERT_FALSE(first.isNull());
    const QColor middle = first.pixelColor(first.width() / 2, first.height() / 2);
    EXPECT_TRUE(isReddish(middle)) << middle.name().toStdString();
}

} // namespace
