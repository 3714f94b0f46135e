// The render view's screenshots: the dialog that asks for size and file, the checks of a capture, and
// the capture itself, the view's frame painted tile by tile into an off-screen frame-buffer object
// through a tile camera and copied into one image.

#include "OSGRenderView.h"

#include "Format.h"
#include "Logger.h"
#include "OSGUFrameBufferObjectMaker.h"
#include "OSGViewerScreenshotDialog.h"

#include "OSGGL.h"
#include "OSGTileableBackground.h"
#include "OSGTileCameraDecorator.h"

// exec() blocks until the dialog closes; its save button calls back into takeScreenshot() on this
// view.
void OSGRenderView::screenshot()
{
    OSGViewerScreenshotDialog dialog(m_window, m_renderAction, this);
    dialog.exec();
}

// Returns true only when the tiles were rendered. The image is already allocated when the
// frame-buffer check fails, so callers must go by the return value and not by whether image is
// set.
bool OSGRenderView::takeScreenshot(OSG::Window* window, OSG::RenderAction* renderAction, OSG::UInt32 width,
                                   OSG::UInt32 height, OSG::ImageRecPtr& image, OSGU::Screenshot::Progress* progress)
{
    if (!window) {
        VLOG_ERROR << "Window is NULL, cannot take screen shot.\n";
        return false;
    }
    if (!renderAction) {
        VLOG_ERROR << "Render action is NULL, cannot take screen shot.\n";
        return false;
    }
    // The dialog calls in between two frames, when the widget's context need not be current.
    if (m_glInitialized)
        makeCurrent();
    window->activate();
    window->frameInit(); // reads the context's extensions when they are not known yet
    const bool hasFBO = window->hasExtension("GL_EXT_framebuffer_object");

    if (width == 0 || height == 0) {
        VLOG_ERROR << Util::format("zero image resolution not allowed (%d %d)\n", static_cast<int>(width),
                                   static_cast<int>(height));
        return false;
    }
    // May lower width and height in place, so it has to run before the image is allocated and the
    // tiles are laid out; both use the limited size.
    OSGU::Screenshot::limitResolution(width, height, MaxScreenshotSide);

    image = OSG::Image::create();
    // No pixels are passed in, but the image allocates its own memory, three bytes per pixel,
    // which renderTiles() fills tile by tile.
    image->set(OSG::Image::OSG_RGB_PF, static_cast<OSG::Int32>(width), static_cast<OSG::Int32>(height), 1, 1, 1, 0.0,
               nullptr, OSG::Image::OSG_UINT8_IMAGEDATA, true, 1);
    if (!hasFBO) {
        VLOG_ERROR << "FBO support required for screen shot.\n";
        return false;
    }
    return renderTiles(window, renderAction, width, height, image, progress);
}

// Borrows the view's own paintGL() for the capture: it swaps stereo mode, camera, background
// tiling, gizmo, occlusion culling and render target, and puts them back at the end. The checks
// that can fail come before the first swap; a return added further down would have to restore all
// of it.
bool OSGRenderView::renderTiles(OSG::Window* window, OSG::RenderAction* renderAction, OSG::UInt32 width,
                                OSG::UInt32 height, OSG::Image* image, OSGU::Screenshot::Progress* progress)
{
    if (!window || !renderAction || !image || !m_camera || !m_glInitialized) {
        VLOG_ERROR << "OSGRenderView::renderTiles: No window, render action, image, camera or OpenGL context, cannot "
                      "take screen shot.\n";
        return false;
    }
    const OSG::UInt32 tileSide = OSGU::Screenshot::tileSide();
    if (tileSide == 0) {
        VLOG_ERROR << "OSGRenderView::renderTiles: The OpenGL context reports no texture or viewport size, cannot "
                      "take screen shot.\n";
        return false;
    }
    // These references keep the view's target and camera alive while the members point to the
    // capture's own.
    const OSG::FrameBufferObjectRecPtr renderTarget = m_renderTarget;
    const OSG::CameraRecPtr camera = m_camera;
    // A capture shows the view's own camera; the stereo eyes come back with the mode afterwards.
    const int stereoMode = m_stereoMode;
    // Has to happen before the tile camera is set: leaving stereo gives m_port the view's camera
    // again and drops the eye cameras, which would otherwise be wrapped around the tile camera.
    if (stereoMode != STEREO_NONE)
        setStereoMode(STEREO_NONE);

    const OSG::Int32 side = static_cast<OSG::Int32>(tileSide);

    OSG::ImageRecPtr colorImage = OSG::Image::create();
    // Uses the pixel format of the final image, so that the bytes of a tile can be copied into it
    // unconverted.
    colorImage->set(image->getPixelFormat(), side, side, 1, 1, 1, 0.0, nullptr, OSG::Image::OSG_UINT8_IMAGEDATA, true,
                    1);
    OSG::TextureBufferRecPtr colorBuffer =
        OSGU::FrameBufferMaking::makeTextureBuffer(colorImage, GL_RGBA8, image->getPixelFormat(), true);
    // A render target only: no client memory, never read back.
    OSG::ImageRecPtr depthImage = OSG::Image::create();
    depthImage->set(OSG::Image::OSG_DEPTH_STENCIL_PF, side, side, 1, 1, 1, 0.0, nullptr,
                    OSG::Image::OSG_UINT32_IMAGEDATA, false, 1);
    OSG::TextureBufferRecPtr depthBuffer =
        OSGU::FrameBufferMaking::makeTextureBuffer(depthImage, GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT, false);
    // The sides are narrowed to 16 bits, so a tile side must not exceed 65535.
    OSG::FrameBufferObjectRecPtr fbo = OSGU::FrameBufferMaking::assemble(
        static_cast<OSG::UInt16>(tileSide), static_cast<OSG::UInt16>(tileSide), colorBuffer, depthBuffer);

    // The decorator keeps the view and projection of the real camera and cuts out one tile; the
    // full size is that of the whole image, not of the window.
    OSG::TileCameraDecoratorRecPtr tileCamera = OSG::TileCameraDecorator::create();
    tileCamera->setDecoratee(camera);
    tileCamera->setFullSize(width, height);
    setCamera(tileCamera);

    OSG::TileableBackgroundRecPtr tileable = dynamic_cast<OSG::TileableBackground*>(m_background.get());
    // Inside the lambda below, the name tile means the walker's tile and hides this saved flag.
    const bool tile = tileable && tileable->getTile();
    if (tileable)
        tileable->setTile(false);
    const bool gizmoVisible = isCoordinateSystemVisible();
    const int windowWidth = m_window ? m_window->getWidth() : QWidget::width();
    const int windowHeight = m_window ? m_window->getHeight() : QWidget::height();
    const bool occlusionCulling = renderAction->getOcclusionCulling();
    renderAction->setOcclusionCulling(false);

    VLOG_INFO << "Screenshot tiling ...\n";
    // The gizmo follows the render target, so if left visible it would be painted into each tile
    // and show up repeatedly in the image.
    setCoordinateSystemVisible(false);
    const OSGU::Screenshot::TileWalker tiles(width, height, tileSide);
    tiles.walk(
        [&](const OSGU::Screenshot::Tile& tile) {
            // An edge tile reaches beyond the image; only its inside is copied.
            const OSG::UInt64 right = tile.right(), top = tile.top();
            // The tile's edges are given as fractions of the full image. In an image 5000 pixels
            // wide, a tile from x = 4096 to 6144 gets 0.8192 to 1.2288; the part above 1 lies
            // outside the image.
            tileCamera->setSize(static_cast<float>(tile.x) / width, static_cast<float>(tile.y) / height,
                                static_cast<float>(right) / width, static_cast<float>(top) / height);
            VLOG_DEBUG << Util::format("Screenshot tile (%d %d) (%d %d)\n", static_cast<int>(tile.x),
                                       static_cast<int>(tile.y), static_cast<int>(right), static_cast<int>(top));
            m_window->activate();
            m_window->frameInit();
            // The frame-buffer object is the target only while this tile is painted.
            setRenderTarget(fbo);
            paintGL();
            m_window->frameExit();
            setRenderTarget(renderTarget);
            glFinish();
            // The copy reads colorImage, into which the colour buffer is read back, so it must
            // come after the frame has ended and before the next tile overwrites the same memory.
            image->setSubData(static_cast<OSG::Int32>(tile.x), static_cast<OSG::Int32>(tile.y), 0, tile.side, tile.side,
                              1, colorImage->getData());
        },
        progress);
    setRenderTarget(renderTarget);
    VLOG_INFO << " done.\n";

    setCamera(camera);
    if (tileable)
        tileable->setTile(tile);
    // Resizes only when the widget's size has changed since the capture began.
    if (windowWidth != QWidget::width() || windowHeight != QWidget::height())
        resize(windowWidth, windowHeight);
    setCoordinateSystemVisible(gizmoVisible);
    renderAction->setOcclusionCulling(occlusionCulling);
    // Comes after the camera is restored, because setStereoMode() builds the eye cameras around
    // the current m_camera.
    if (stereoMode != STEREO_NONE)
        setStereoMode(stereoMode);
    return true;
}
