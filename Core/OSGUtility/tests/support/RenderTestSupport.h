#pragma once
// The drawing tests' scene: a headless window (no display needed) with one viewport, a perspective
// camera at (0, 0, 5) looking down -z, a dark grey background and a render action, and pixels read
// back from the window.

#include "QuadTestUtil.h"

#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGNode.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace OSGUTest {

typedef std::array<int, 3> RGB;

// Whether the pixel is within `tolerance` of the colour (0..255 per channel).
inline bool near(const RGB& pixel, const RGB& expected, int tolerance = 8)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - expected[i]) > tolerance)
            return false;
    return true;
}

class RenderTest : public ::testing::Test
{
protected:
    static constexpr int Size = 64;

    void SetUp() override
    {
        window = OSG::HeadlessWindow::create();
        window->resize(Size, Size);
        window->init();
        ASSERT_TRUE(window->isValid()) << "no headless OpenGL context";
        window->activate();

        root = OSG::Node::create();
        root->setCore(OSG::Group::create());

        OSG::TransformRecPtr beaconCore = OSG::Transform::create();
        OSG::Matrix matrix;
        matrix.setTranslate(0.f, 0.f, 5.f);
        beaconCore->setMatrix(matrix);
        beacon = OSG::Node::create();
        beacon->setCore(beaconCore);

        OSG::PerspectiveCameraRecPtr perspective = OSG::PerspectiveCamera::create();
        perspective->setBeacon(beacon);
        perspective->setFov(0.7853982f);
        perspective->setNear(0.1f);
        perspective->setFar(100.f);
        camera = perspective;

        background = OSG::SolidBackground::create();
        background->setColor(OSG::Color3f(0.2f, 0.2f, 0.2f));

        viewport = OSG::Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);

        action = OSG::RenderAction::create();
    }

    void TearDown() override
    {
        OSG::Window::resetIgnoredExtensions();
        action = nullptr;
        viewport = nullptr;
        camera = nullptr;
        beacon = nullptr;
        root = nullptr;
        background = nullptr;
        if (window)
            window->deactivate();
        window = nullptr;
    }

    // Draws a frame into the window; its pixels stay readable.
    void render()
    {
        OSG::commitChanges();
        window->render(action);
    }

    // The window's pixels as BGRA bytes, bottom row first.
    std::vector<OSG::UInt8> readWindow(int width, int height) const
    {
        std::vector<OSG::UInt8> pixels(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }

    OSG::HeadlessWindowRecPtr window;
    OSG::NodeRecPtr root;
    OSG::NodeRecPtr beacon;
    OSG::CameraRecPtr camera;
    OSG::SolidBackgroundRecPtr background;
    OSG::ViewportRecPtr viewport;
    OSG::RenderActionRefPtr action;
};

// The pixel (x, y) of BGRA bytes of the given width, as red, green, blue.
inline RGB bgraPixel(const OSG::UInt8* data, int width, int x, int y)
{
    const OSG::UInt8* p = data + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[2], p[1], p[0]};
}

} // namespace OSGUTest
