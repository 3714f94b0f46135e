// Helpers of every drawing test (scene graph, stage library, utilities, plug-ins): a
// headless window of a given size, made current, fixtures that draw into it, and
// read-back of its pixels. Including it fails each test on a GL error (GLErrorCheck.h).
#pragma once

#include "GLErrorCheck.h"
#include "GLTestScenes.h"
#include "RenderScene.h"

#include "OSGChangeList.h"
#include "OSGDrawEnv.h"
#include "OSGGeometry.h"
#include "OSGGeometryGL.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGImage.h"
#include "OSGMaterialChunk.h"
#include "OSGNode.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGState.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace OSGTest
{

typedef std::array<OSG::UInt8, 4> RGBA;

// One integer of the current context's state (glGetIntegerv).
inline GLint glInt(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// The pixel (x, y) of the bound read frame buffer, bottom-up as OpenGL counts.
inline RGBA readPixel(int x, int y)
{
    RGBA px = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Whether every channel of `px` lies within `tolerance` of (r, g, b).
inline bool near(const RGBA& px, int r, int g, int b, int tolerance = 8)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
}

inline ::testing::AssertionResult pixelIs(int x, int y, int r, int g, int b, int tolerance = 8)
{
    const RGBA px = readPixel(x, y);
    if(near(px, r, g, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(px[0]) << ", " << int(px[1])
                                         << ", " << int(px[2]) << "), expected (" << r << ", " << g << ", " << b << ")";
}

typedef std::array<int, 3> RGB;

// Whether every channel of `pixel` lies within `tolerance` of `expected` (0..255 each).
inline bool near(const RGB& pixel, const RGB& expected, int tolerance = 8)
{
    for(int i = 0; i < 3; ++i)
        if(std::abs(pixel[i] - expected[i]) > tolerance)
            return false;
    return true;
}

// The width x height pixels of the bound read frame buffer from (0, 0) as BGRA bytes,
// bottom row first.
inline std::vector<OSG::UInt8> readBGRA(int width, int height)
{
    std::vector<OSG::UInt8> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// The pixel (x, y) of BGRA bytes of the given width, as red, green, blue.
inline RGB bgraPixel(const OSG::UInt8* data, int width, int x, int y)
{
    const OSG::UInt8* p = data + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[2], p[1], p[0]};
}

// A 2 x 2 RGB image, rows bottom-up: red, green / blue, white (null when it cannot be made).
inline OSG::ImageTransitPtr quadrantImage()
{
    const OSG::UInt8     texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    OSG::ImageTransitPtr image    = OSG::Image::create();
    if(!image->set(OSG::Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, texels))
        return OSG::ImageTransitPtr();
    return image;
}

// Expects the quadrant image drawn over the whole 64 x 64 window: each quarter shows its texel.
inline void expectQuadrantImageShown()
{
    EXPECT_TRUE(pixelIs(16, 16, 255, 0, 0));
    EXPECT_TRUE(pixelIs(48, 16, 0, 255, 0));
    EXPECT_TRUE(pixelIs(16, 48, 0, 0, 255));
    EXPECT_TRUE(pixelIs(48, 48, 255, 255, 255));
}

// A fixture with a current headless window of 64 x 64 pixels.
class HeadlessWindowTest : public ::testing::Test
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
    }

    // Extensions a test ignored are back for the next one.
    void TearDown() override
    {
        OSG::Window::resetIgnoredExtensions();
        if(window != nullptr)
            window->deactivate();
        window = nullptr;
    }

    OSG::HeadlessWindowRecPtr window;
};

// Chunks and states drawn straight through a draw env: identity matrices (geometry
// from -1 to 1 fills the window), the default state a partition draws in, a blue
// clear, and a quad over the whole window.
class DrawEnvTest : public HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        env.setWindow(window);
        // The window's whole viewport, as a partition's draw env has it.
        env.setViewportDimension(0, 0, Size - 1, Size - 1, true);
        quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        clear(0.f, 0.f, 1.f);
    }

    void TearDown() override
    {
        quad = nullptr;
        HeadlessWindowTest::TearDown();
    }

    static void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Commits, then draws `geo` (the quad without one) with `state`.
    void draw(OSG::State* state, OSG::Geometry* geo = nullptr)
    {
        OSG::commitChanges();
        env.activateState(state);
        OSG::drawGeometry(geo != nullptr ? geo : quad.get(), &env);
        env.deactivateState();
    }

    OSG::DrawEnv        env;
    OSG::GeometryRecPtr quad;
};

// A draw env test for shader programs: `material` is unlit white, what fixed function shows where
// a program of the test is not drawn.
class ProgramDrawEnvTest : public DrawEnvTest
{
  protected:
    void SetUp() override
    {
        DrawEnvTest::SetUp();
        material = OSG::MaterialChunk::create();
        material->setLit(false);
        material->setDiffuse(OSG::Color4f(1.f, 1.f, 1.f, 1.f));
    }

    void TearDown() override
    {
        material = nullptr;
        DrawEnvTest::TearDown();
    }

    OSG::MaterialChunkRecPtr material;
};

// A headless window with the view most drawing tests look through (RenderScene.h), over a dark
// grey background; the test hangs its scene under `root` and calls render().
class RenderFixture : public HeadlessWindowTest, protected RenderScene
{
  protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        static_cast<RenderScene&>(*this) = makeRenderScene(window, OSG::Color3f(0.2f, 0.2f, 0.2f));
    }

    void TearDown() override
    {
        static_cast<RenderScene&>(*this) = RenderScene();
        HeadlessWindowTest::TearDown();
    }

    // Commits the edits and draws a frame; the window's frame buffer stays bound for
    // reading.
    void render()
    {
        OSG::commitChanges();
        window->render(action);
    }
};

} // namespace OSGTest
