#pragma once
// The benchmarks' headless window: made at a size and checked, so a machine without a headless
// OpenGL context says so instead of measuring nothing.

#include "OSGHeadlessWindow.h"

#include <cstdio>

namespace Bench {

// Null, after saying why, when the window has no OpenGL context.
inline OSG::HeadlessWindowTransitPtr openHeadlessWindow(OSG::UInt32 width, OSG::UInt32 height)
{
    OSG::HeadlessWindowRecPtr window = OSG::HeadlessWindow::create();
    window->resize(width, height);
    window->init();
    if (!window->isValid()) {
        std::fprintf(stderr, "no headless OpenGL context\n");
        return OSG::HeadlessWindowTransitPtr();
    }
    return OSG::HeadlessWindowTransitPtr(window);
}

} // namespace Bench
