#pragma once
// Screenshots at a resolution of their own: the scene of a window's only viewport rendered tile by
// tile into an off-screen buffer and copied into one image; and writing the image behind a colour
// attachment of a frame-buffer object to a file.

#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGNode.h"
#include "OSGRenderAction.h"
#include "OSGUScreenshotTiles.h"
#include "OSGWindow.h"

#include <string>

namespace OSGU {

namespace Screenshot {

// The largest side of a screenshot, in pixels.
constexpr OSG::UInt32 MaxResolution = 14832;

// Shrinks a size whose larger side (the width when both are equal) exceeds maxSide to that side,
// scaling the other by the same ratio (never below one pixel), and logs the change at INFO.
// False when the size was kept.
bool limitResolution(OSG::UInt32& width, OSG::UInt32& height, OSG::UInt32 maxSide = MaxResolution);

} // namespace Screenshot

// Renders `root` as the window's only viewport shows it (its camera and background) into a new
// BGRA image of width x height pixels, stored in `image`. The window's context is made current.
// False, logged, without a window, action or camera, with other than one viewport, for a zero
// size (no image is made) or without frame-buffer objects (the image is made but stays empty).
// The viewport, its root and background, OpenGL light 0 and the action are left as they were.
bool takeScreenshot(OSG::WindowRecPtr window, OSG::RenderActionRefPtr action, OSG::UInt32 width, OSG::UInt32 height,
                    OSG::ImageRecPtr& image, Screenshot::Progress* progress, OSG::NodeRecPtr root);

// The tiling behind takeScreenshot, for checked arguments and an image of the full size: tiles of
// the side Screenshot::tileSide() gives, rendered through a stage into a frame-buffer object and copied into
// the image (the part of an edge tile outside the image is dropped). False, logged, when the
// context reports no texture or viewport size.
bool renderScreenshotTiles(OSG::WindowRecPtr window, OSG::RenderActionRefPtr action, OSG::UInt32 width,
                           OSG::UInt32 height, OSG::ImageRecPtr& image, Screenshot::Progress* progress,
                           OSG::NodeRecPtr root);

// Writes the image of the texture behind colour attachment `index` to the file (format by
// suffix). A missing attachment, texture or image, or a failed write, is logged.
void writeFBOColorBuffer(OSG::FrameBufferObjectRecPtr fbo, const std::string& fileName, OSG::UInt32 index);

} // namespace OSGU
