/*
 * Renders a picture tile by tile into an off-screen buffer and joins the tiles in one image.
 * takeScreenshot checks its input, activates the window, limits the size and creates the image,
 * then hands over to renderScreenshotTiles. That one builds the target, hangs its stage node into
 * the viewport as root and, for each tile, aims the tile camera, renders one frame and copies the
 * pixels read back. The settings changed on the viewport, its background, the light and the render
 * action are shared with normal drawing, so RestoredState saves them before the run and puts them
 * back after it.
 */
#include "OSGUScreenshot.h"

#include "Format.h"
#include "Logger.h"
#include "OSGCamera.h"
#include "OSGGL.h"
#include "OSGSimpleStage.h"
#include "OSGTextureBuffer.h"
#include "OSGThread.h"
#include "OSGTileableBackground.h"
#include "OSGTileCameraDecorator.h"
#include "OSGUFrameBufferObjectMaker.h"
#include "OSGViewport.h"
#include "OSGVisitSubTree.h"

#include <algorithm>
#include <cstdint>

namespace OSGU {

namespace {

// Everything one tiling run renders through; released with the run.
struct TileTarget
{
    OSG::UInt32 size = 0;
    // Receives the pixels of the tile just rendered and is overwritten by the next one, so it must
    // be copied out in between.
    OSG::ImageRecPtr tileImage;
    OSG::FrameBufferObjectRecPtr fbo;
    // Narrows the viewport's own camera to the part of the picture that the current tile covers.
    OSG::TileCameraDecoratorRecPtr camera;
    OSG::NodeRecPtr stageNode;
};

// A frame-buffer object of size x size pixels whose colour buffer is read back into the tile
// image when it is deactivated, and a stage that renders `root` through the tile camera into it.
TileTarget makeTileTarget(OSG::UInt32 size, OSG::UInt32 width, OSG::UInt32 height, OSG::Viewport* viewport,
                          OSG::Image* result, OSG::Node* root)
{
    TileTarget target;
    target.size = size;
    const OSG::Int32 side = static_cast<OSG::Int32>(size);

    target.tileImage = OSG::Image::create();
    // Uses the pixel format of the result, because the tile's bytes are later handed to the result
    // as raw data.
    target.tileImage->set(result->getPixelFormat(), side, side, 1, 1, 1, 0.0, nullptr, OSG::Image::OSG_UINT8_IMAGEDATA,
                          true, 1);
    OSG::TextureBufferRecPtr colorBuffer =
        FrameBufferMaking::makeTextureBuffer(target.tileImage, GL_RGBA8, result->getPixelFormat(), true);

    // A render target only: no client memory, never read back.
    OSG::ImageRecPtr depthImage = OSG::Image::create();
    depthImage->set(OSG::Image::OSG_DEPTH_STENCIL_PF, side, side, 1, 1, 1, 0.0, nullptr,
                    OSG::Image::OSG_UINT32_IMAGEDATA, false, 1);
    OSG::TextureBufferRecPtr depthBuffer =
        FrameBufferMaking::makeTextureBuffer(depthImage, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, false);

    // The sizes are passed on as 16-bit numbers, so the tile side must stay below 65536.
    target.fbo = FrameBufferMaking::assemble(static_cast<OSG::UInt16>(size), static_cast<OSG::UInt16>(size),
                                             colorBuffer, depthBuffer);

    target.camera = OSG::TileCameraDecorator::create();
    // The size of the whole picture, not of a tile; the fractions set for each tile refer to it.
    target.camera->setFullSize(width, height);
    target.camera->setDecoratee(viewport->getCamera());

    OSG::SimpleStageRecPtr stage = OSG::SimpleStage::create();
    stage->setSize(0.f, 0.f, 1.f, 1.f);
    stage->setCamera(target.camera);
    // The same background object as the viewport's, so the tile setting that RestoredState
    // switches off takes effect here too.
    stage->setBackground(viewport->getBackground());
    stage->setRenderTarget(target.fbo);
    target.stageNode = OSG::Node::create();
    target.stageNode->setCore(stage);

    // The root is visited below the stage rather than moved there, so a root that belongs to a
    // scene keeps its parent.
    OSG::VisitSubTreeRecPtr visit = OSG::VisitSubTree::create();
    visit->setSubTreeRoot(root);
    OSG::NodeRecPtr visitNode = OSG::Node::create();
    visitNode->setCore(visit);
    target.stageNode->addChild(visitNode);
    return target;
}

// Settings a run changes and gives back at its end.
class RestoredState
{
public:
    // Reads the light state from OpenGL, so the window's context must be current. Viewport and
    // action must not be null.
    RestoredState(OSG::Viewport* viewport, OSG::RenderAction* action)
        : m_viewport(viewport)
        , m_action(action)
        , m_root(viewport->getRoot())
        , m_background(dynamic_cast<OSG::TileableBackground*>(viewport->getBackground()))
        , m_light0(glIsEnabled(GL_LIGHT0) == GL_TRUE)
        , m_occlusionCulling(action->getOcclusionCulling())
    {
        // Null when the background is of another kind; there is then no tile setting to save or
        // give back.
        if (m_background) {
            m_tile = m_background->getTile();
            m_background->setTile(false);
        }
        m_action->setOcclusionCulling(false);
    }

    // Runs on each way out of the enclosing block, including an exception thrown while a tile is
    // rendered.
    ~RestoredState()
    {
        m_viewport->setRoot(m_root);
        if (m_background)
            m_background->setTile(m_tile);
        if (m_light0)
            glEnable(GL_LIGHT0);
        else
            glDisable(GL_LIGHT0);
        m_action->setOcclusionCulling(m_occlusionCulling);
    }

    // A copy would restore the settings a second time, possibly over newer ones.
    RestoredState(const RestoredState&) = delete;
    RestoredState& operator=(const RestoredState&) = delete;

private:
    OSG::ViewportRecPtr m_viewport;
    // Not owned; the caller's action has to outlive this object.
    OSG::RenderAction* m_action;
    // The counted reference keeps the scene alive while the stage node stands in as the viewport's
    // root.
    OSG::NodeRecPtr m_root;
    OSG::TileableBackgroundRecPtr m_background;
    bool m_tile = false;
    // Has to be remembered because renderTile leaves the light off after each tile.
    bool m_light0;
    bool m_occlusionCulling;
};

// Renders one frame through the viewport's current root, which during a run is the stage node, so
// the drawing ends up in the tile image.
void renderTile(OSG::Window* window, OSG::Viewport* viewport, OSG::RenderAction* action)
{
    // Publishes the camera window set for this tile before the frame is drawn.
    OSG::commitChanges();
    window->activate();
    window->frameInit();
    glEnable(GL_LIGHT0);
    // Each tile is a frame of its own (also for an action whose owner starts its frames).
    action->getFrameBudget().startFrame();
    viewport->render(action);
    glDisable(GL_LIGHT0);
    window->frameExit();
    // Returns only when the issued OpenGL commands are complete, so the tile is finished before
    // the caller copies it.
    glFinish();
}

} // namespace

namespace Screenshot {

// Shrinks both sides in place, keeping their ratio up to rounding; true means that they were
// changed. 20000 x 10000 with a limit of 8192 becomes 8192 x 4096.
bool limitResolution(OSG::UInt32& width, OSG::UInt32& height, OSG::UInt32 maxSide)
{
    // A limit of 0 counts as 1, so the sides can still come out as at least one pixel.
    maxSide = std::max<OSG::UInt32>(maxSide, 1);
    if (width <= maxSide && height <= maxSide)
        return false;
    const OSG::UInt32 oldWidth = width;
    const OSG::UInt32 oldHeight = height;
    // Scaled in whole numbers, rounded down, so that no float rounding takes a pixel off.
    if (width >= height) {
        // The shorter side is worked out first, since it needs the old width. The product is taken
        // in 64 bits because two large sides can exceed 32 bits: 300000 * 16384 is about 4.9
        // billion.
        height = static_cast<OSG::UInt32>(static_cast<std::uint64_t>(height) * maxSide / width);
        width = maxSide;
    } else {
        width = static_cast<OSG::UInt32>(static_cast<std::uint64_t>(width) * maxSide / height);
        height = maxSide;
    }
    // A thin strip would round to no pixels at all, and an image of no pixels cannot be rendered.
    width = std::max<OSG::UInt32>(width, 1);
    // A strip of 10000 x 1 limited to 1000 gets the height 1 * 1000 / 10000 = 0, which becomes 1
    // here.
    height = std::max<OSG::UInt32>(height, 1);
    VLOG_INFO << Util::format("image resolution (%d %d) too high, changed to (%d %d)\n", static_cast<int>(oldWidth),
                              static_cast<int>(oldHeight), static_cast<int>(width), static_cast<int>(height));
    return true;
}

} // namespace Screenshot

bool takeScreenshot(OSG::WindowRecPtr window, OSG::RenderActionRefPtr action, OSG::UInt32 width, OSG::UInt32 height,
                    OSG::ImageRecPtr& image, Screenshot::Progress* progress, OSG::NodeRecPtr root)
{
    if (!window) {
        VLOG_ERROR << "Window is NULL, cannot take screen shot.\n";
        return false;
    }
    if (!action) {
        VLOG_ERROR << "Render action is NULL, cannot take screen shot.\n";
        return false;
    }
    if (window->getNPorts() != 1) {
        VLOG_ERROR << "Viewport count is != 1, cannot handle that.\n";
        return false;
    }
    OSG::Viewport* viewport = window->getPort(0);
    if (!viewport || !viewport->getCamera()) {
        VLOG_ERROR << "Viewport has no camera, cannot take screen shot.\n";
        return false;
    }

    // The context must be current before its extensions can be asked for.
    window->activate();
    window->frameInit(); // reads the context's extensions when they are not known yet
    const bool hasFBO = window->hasExtension("GL_EXT_framebuffer_object");

    // Has to come before the limiting, which would raise a zero side to 1 when the other side is
    // too long.
    if (width == 0 || height == 0) {
        VLOG_ERROR << Util::format("zero image resolution not allowed (%d %d)\n", static_cast<int>(width),
                                   static_cast<int>(height));
        return false;
    }
    Screenshot::limitResolution(width, height);

    // The caller's image is replaced only from here on. Earlier failures leave it as it was, while
    // missing frame-buffer support returns false with a new image already in place.
    image = OSG::Image::create();
    image->set(OSG::Image::OSG_BGRA_PF, static_cast<OSG::Int32>(width), static_cast<OSG::Int32>(height), 1, 1, 1, 0.0,
               nullptr, OSG::Image::OSG_UINT8_IMAGEDATA, true, 1);

    if (!hasFBO) {
        VLOG_ERROR << "FBO support required for screen shot.\n";
        return false;
    }
    return renderScreenshotTiles(window, action, width, height, image, progress, root);
}

// The image must already exist with the given width and height, because tiles are written at their
// pixel positions in it; this function does not limit the size itself.
bool renderScreenshotTiles(OSG::WindowRecPtr window, OSG::RenderActionRefPtr action, OSG::UInt32 width,
                           OSG::UInt32 height, OSG::ImageRecPtr& image, Screenshot::Progress* progress,
                           OSG::NodeRecPtr root)
{
    if (!window || !action || !image || window->getNPorts() == 0 || !window->getPort(0)) {
        VLOG_ERROR << "renderScreenshotTiles: No window, render action, image or viewport, cannot take screen shot.\n";
        return false;
    }
    const OSG::UInt32 tileSize = Screenshot::tileSide();
    if (tileSize == 0) {
        VLOG_ERROR << "renderScreenshotTiles: The OpenGL context reports no texture or viewport size, cannot take "
                      "screen shot.\n";
        return false;
    }
    OSG::Viewport* viewport = window->getPort(0);
    TileTarget target = makeTileTarget(tileSize, width, height, viewport, image, root);
    {
        // Must be built before the root is swapped, as it remembers the current one. The inner
        // block ends its life before the last commitChanges, which then publishes the restored
        // values.
        RestoredState restored(viewport, action);
        viewport->setRoot(target.stageNode);

        VLOG_INFO << "Screenshot tiling ...\n";
        const Screenshot::TileWalker tiles(width, height, tileSize);
        tiles.walk(
            [&](const Screenshot::Tile& tile) {
                // The tile's edges as fractions of the whole picture: one spanning x 256 to 512 of
                // 1024 pixels covers 0.25 to 0.5. The casts prevent whole-number division, which
                // would give 0 for a tile starting inside the picture.
                target.camera->setSize(static_cast<float>(tile.x) / width, static_cast<float>(tile.y) / height,
                                       static_cast<float>(tile.right()) / width,
                                       static_cast<float>(tile.top()) / height);
                renderTile(window, viewport, action);
                // Has to follow the rendering, since the tile image is filled when the
                // frame-buffer object is deactivated.
                image->setSubData(static_cast<OSG::Int32>(tile.x), static_cast<OSG::Int32>(tile.y), 0, tile.side,
                                  tile.side, 1, target.tileImage->getData());
            },
            progress);
        VLOG_INFO << " done.\n";
    }
    OSG::commitChanges();
    return true;
}

// Follows the chain from colour attachment to texture buffer, texture and image, and logs the
// first link that is missing. What gets written is the pixel data the image object holds; nothing
// is read from OpenGL here.
void writeFBOColorBuffer(OSG::FrameBufferObjectRecPtr fbo, const std::string& fileName, OSG::UInt32 index)
{
    // The index is checked against the number of attachments before it is used; a null object or
    // an index past the end counts as no buffer.
    OSG::FrameBufferAttachment* attachment =
        fbo && index < fbo->getMFColorAttachments()->size() ? fbo->getColorAttachments(index) : nullptr;
    // An attachment that is not a texture buffer gives null here and is reported like a missing
    // one.
    OSG::TextureBuffer* buffer = dynamic_cast<OSG::TextureBuffer*>(attachment);
    if (!buffer) {
        VLOG_ERROR << "writeFBOColorBuffer: No buffer found";
        return;
    }
    OSG::TextureObjChunk* texture = buffer->getTexture();
    if (!texture) {
        VLOG_ERROR << "writeFBOColorBuffer: No texture found";
        return;
    }
    OSG::Image* image = texture->getImage();
    if (!image) {
        VLOG_ERROR << "writeFBOColorBuffer: No image found";
        return;
    }
    VLOG_INFO << "writeFBOColorBuffer Writing " << fileName;
    if (!image->write(fileName.c_str()))
        VLOG_ERROR << "writeFBOColorBuffer: Cannot write " << fileName;
}

} // namespace OSGU
