// Helpers of the drawing tests: a headless window of a given size, made current, and
// read-back of its pixels.
#pragma once

#include "OSGGL.h"
#include "OSGHeadlessWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OSGTest
{

typedef std::array<OSG::UInt8, 4> RGBA;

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
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

inline ::testing::AssertionResult pixelIs(int x, int y, int r, int g, int b, int tolerance = 8)
{
    const RGBA px = readPixel(x, y);
    if(near(px, r, g, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(px[0]) << ", "
                                         << int(px[1]) << ", " << int(px[2]) << "), expected (" << r << ", " << g
                                         << ", " << b << ")";
}

// A fixture with a current headless window of 64 x 64 pixels.
class HeadlessWindowTest : public ::testing::Test
{
  protected:
    static const int Size = 64;

    void SetUp() override
    {
        window = OSG::HeadlessWindow::create();
        window->resize(Size, Size);
        window->init();
        ASSERT_TRUE(window->isValid()) << "no headless OpenGL context";
        window->activate();
    }

    void TearDown() override
    {
        if(window != nullptr)
            window->deactivate();
        window = nullptr;
    }

    OSG::HeadlessWindowRecPtr window;
};

} // namespace OSGTest
