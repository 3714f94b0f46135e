/*
 * Turns a view-depth texture and a colour texture into one world position and one colour per pixel
 * in main memory, while the children are drawn as usual. Entering the stage builds its frame
 * buffer and shader once, follows the viewport's size and the input textures, then queues two
 * partitions: a callback that draws a quad into the stage's own buffer, and a traversal of the
 * children into the enclosing target. Uniforms are set during the traversal, but the quad is drawn
 * later, when the partitions execute. The getters return data only after such a draw at the
 * current size.
 */
#include "OSGFboToPointCloudStage.h"

#include "OSGBackground.h"
#include "OSGCamera.h"
#include "OSGDepthChunk.h"
#include "OSGGL.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGStagePartitionSetup.h"
#include "OSGThread.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

FboToPointCloudStage::FboToPointCloudStage() = default;

// A copy builds its own frame buffer and program at its first render.
FboToPointCloudStage::FboToPointCloudStage(const FboToPointCloudStage& source) : Inherited(source) {}

FboToPointCloudStage::~FboToPointCloudStage() = default;

// The cast to floats holds because both targets are created as GL_RGB with GL_FLOAT. Pixel (x, y)
// starts at 3 * (y * width + x): with a width of 640, pixel (2, 1) starts at float 1926.
const Real32* FboToPointCloudStage::readBackData(const TextureBuffer* buffer) const
{
    if(!m_readBackDone || buffer == nullptr || buffer->getTexture() == nullptr)
        return nullptr;
    const Image* image = buffer->getTexture()->getImage();
    return image != nullptr && image->hasData() ? reinterpret_cast<const Real32*>(image->getData()) : nullptr;
}

const Real32* FboToPointCloudStage::getWorldPositions() const
{
    return readBackData(m_positionsBuffer);
}

const Real32* FboToPointCloudStage::getColors() const
{
    return readBackData(m_colorsBuffer);
}

Int32 FboToPointCloudStage::getNumPixels() const
{
    // Positions exist only after a read-back, so this test also keeps m_fbo from being used before
    // the first render has created it.
    if(getWorldPositions() == nullptr)
        return 0;
    return static_cast<Int32>(m_fbo->getWidth()) * static_cast<Int32>(m_fbo->getHeight());
}

TextureBufferTransitPtr FboToPointCloudStage::createRenderTarget(int width, int height, UInt32 pixelFormat, UInt32 type,
                                                                 bool readBack)
{
    ImageRecPtr image = Image::createLocal(FCLocal::All);
    // The image only describes size and format: it gets no source data and, by the last argument,
    // no memory. Hence readBackData() asks hasData() before handing out a pointer.
    image->set(pixelFormat, width, height, 1, 1, 1, 0.0, nullptr, static_cast<Int32>(type), false);
    TextureObjChunkRecPtr texture = TextureObjChunk::createLocal(FCLocal::All);
    texture->setImage(image);
    // Nearest filtering keeps texels exact; interpolating between neighbouring positions would
    // invent points that lie on no surface.
    texture->setMinFilter(GL_NEAREST);
    texture->setMagFilter(GL_NEAREST);
    texture->setWrapS(GL_CLAMP_TO_EDGE);
    texture->setWrapT(GL_CLAMP_TO_EDGE);
    // Without this, a size that is no power of two could be rescaled, and texels would no longer
    // match viewport pixels one to one.
    texture->setScale(false);
    // Positions are world coordinates: a format the layer might derive for GL_RGB (8 bits
    // a channel) would clamp them to 0..1, so float images get a float format.
    if(type == GL_FLOAT)
        texture->setInternalFormat(pixelFormat == GL_RGB ? GL_RGB32F : GL_RGBA32F);
    TextureBufferTransitPtr buffer = TextureBuffer::createLocal(FCLocal::All);
    buffer->setTexture(texture);
    buffer->setReadBack(readBack);
    return buffer;
}

void FboToPointCloudStage::initStageData()
{
    m_fbo                    = FrameBufferObject::createLocal(FCLocal::All);
    RenderBufferRecPtr depth = RenderBuffer::createLocal(FCLocal::All);
    depth->setInternalFormat(GL_DEPTH_COMPONENT24);
    m_fbo->setDepthAttachment(depth);

    // The 1 x 1 size is a placeholder: m_width and m_height start at 0 and updateStageData() asks
    // for at least 1, so the first update always resizes.
    m_positionsBuffer = createRenderTarget(1, 1, GL_RGB, GL_FLOAT, true);
    m_colorsBuffer    = createRenderTarget(1, 1, GL_RGB, GL_FLOAT, true);
    m_fbo->pushToColorAttachments(m_positionsBuffer);
    m_fbo->pushToColorAttachments(m_colorsBuffer);
    // Attachment order follows the pushes above: output 0 is the position, output 1 the colour.
    // Swapping either pair would swap what the two getters return.
    m_fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    m_fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT1);
    m_fbo->setSize(1, 1);
    // The stage activates and deactivates this buffer itself in transformReadBack(), so the copy
    // into the images has to be triggered by the deactivation.
    m_fbo->setPostProcessOnDeactivate(true);

    m_shader                 = SimpleSHLChunk::createLocal(FCLocal::All);
    const std::string folder = getDefaultShaderProgramPath();
    // A file that cannot be read is logged by the chunk; the program then stays empty.
    m_shader->readVertexProgram((folder + "FboToPointCloudStageVS.glsl").c_str());
    m_shader->readFragmentProgram((folder + "FboToPointCloudStageFS.glsl").c_str());
    // The sampler values are texture units and must agree with the units updateStageData() passes
    // to bindInput(): 0 for depth, 1 for colour.
    m_shader->addUniformVariable("uViewDepthSampler", Int32(0));
    m_shader->addUniformVariable("uColorSampler", Int32(1));
    m_shader->addUniformVariable("uInvPerspectiveMatrix", Matrix());
    m_shader->addUniformVariable("uInvViewMatrix", Matrix());
    m_shader->addUniformVariable("uNear", Real32(0.f));
    m_shader->addUniformVariable("uNearFarRange", Real32(0.f));
    m_shader->addUniformVariable("uViewportWidth", Int32(0));
    m_shader->addUniformVariable("uViewportHeight", Int32(0));

    DepthChunkRecPtr depthChunk = DepthChunk::createLocal(FCLocal::All);
    // The quad has to reach every pixel, whatever depth values the buffer holds.
    depthChunk->setEnable(false);
    m_material = ChunkMaterial::createLocal(FCLocal::All);
    m_material->addChunk(m_shader);
    m_material->addChunk(depthChunk);
    commitChanges();
}

// Works by comparing pointers, so an unchanged input costs nothing. The material can only drop a
// chunk it is given, which is why the bound texture is remembered; a null texture just empties the
// unit.
void FboToPointCloudStage::bindInput(TextureObjChunkRecPtr& bound, TextureObjChunk* texture, Int32 unit)
{
    if(bound == texture)
        return;
    if(bound != nullptr)
        m_material->subChunk(bound, unit);
    if(texture != nullptr)
        m_material->addChunk(texture, unit);
    bound = texture;
}

void FboToPointCloudStage::updateStageData(RenderPartition* partition)
{
    // A collapsed viewport still yields a 1 x 1 buffer, never one of size zero.
    const UInt32 width  = static_cast<UInt32>(std::max(partition->getViewportWidth(), 1));
    const UInt32 height = static_cast<UInt32>(std::max(partition->getViewportHeight(), 1));
    if(width != m_width || height != m_height)
    {
        m_fbo->resizeAll(static_cast<UInt16>(width), static_cast<UInt16>(height));
        m_width        = width;
        m_height       = height;
        // The images no longer match the buffer's size, so the getters return null and 0 pixels
        // until the next pass has run.
        m_readBackDone = false;
    }
    // Either input is taken as soon as it changes: a new colour texture alone must not
    // leave the old one in use.
    bindInput(m_boundDepthTexture, getViewDepthTexture(), 0);
    bindInput(m_boundColorTexture, getColorTexture(), 1);
    commitChanges();
}

// Schedules everything itself and returns Skip, because scheduleDefaultForward() has already
// traversed the children; Continue would traverse them a second time. Another kind of action
// passes through untouched.
Action::ResultE FboToPointCloudStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    if(m_fbo == nullptr)
        initStageData();
    updateStageData(ra->getActivePartition());

    ra->disableDefaultPartition();
    beginPartitionGroup(ra);
    // Without both inputs, or without a camera to place the pixels, there is nothing to
    // turn into points: the read-back keeps the last cloud it made.
    if(getViewDepthTexture() != nullptr && getColorTexture() != nullptr && ra->getCamera() != nullptr)
        scheduleTransformReadBackPass(ra);
    scheduleDefaultForward(ra);
    endPartitionGroup(ra);
    return Action::Skip;
}

Action::ResultE FboToPointCloudStage::renderLeave(Action*)
{
    return Action::Continue;
}

void FboToPointCloudStage::scheduleTransformReadBackPass(RenderAction* action)
{
    RenderPartition* active = action->getActivePartition();
    const Int32      w      = std::max(active->getViewportWidth(), 1);
    const Int32      h      = std::max(active->getViewportHeight(), 1);

    pushPartition(action, RenderPartition::CopyWindow | RenderPartition::CopyViewportSize,
                  RenderPartition::SimpleCallback);
    RenderPartition* partition = action->getActivePartition();
    // With identity matrices the quad's corners at -1 and 1 are clip coordinates and fill the
    // viewport exactly.
    partition->setupProjection(Matrix(), Matrix());

    Camera*      camera = action->getCamera();
    const Real32 n      = camera->getNear();
    const Real32 f      = camera->getFar();
    m_shader->updateUniformVariable("uNear", n);
    m_shader->updateUniformVariable("uNearFarRange", f - n);

    Matrix projection, viewing;
    camera->getProjection(projection, static_cast<UInt32>(w), static_cast<UInt32>(h));
    camera->getViewing(viewing, static_cast<UInt32>(w), static_cast<UInt32>(h));

    Matrix inverseViewing;
    viewing.inverse(inverseViewing);
    // Transposed so that each run of four values is a row of the matrix, the same layout as the
    // values array below.
    inverseViewing.transpose();
    m_shader->updateUniformVariable("uInvViewMatrix", inverseViewing);

    const Real32* p          = projection.getValues();
    // Inverts only the x and y part of the projection. A row times (ndcX, ndcY, 1, 0) gives eye x
    // or y divided by eye z, and the third row gives 1, so scaling by eye z yields the eye
    // position. With p[0] = 1 and p[8] = 0, ndcX = 0.5 gives -0.5; at eye z = -10 that is x = 5.
    // The p[8] and p[9] terms account for off-centre frusta. This form assumes a perspective
    // projection, where clip w is -z.
    const Real32  values[16] = {-1.f / p[0], 0.f, -p[8] / p[0], 0.f, 0.f, -1.f / p[5], -p[9] / p[5], 0.f,
                                0.f,         0.f, 1.f,          0.f, 0.f, 0.f,         0.f,          0.f};
    Matrix        inversePerspective;
    inversePerspective.setValue(values);
    m_shader->updateUniformVariable("uInvPerspectiveMatrix", inversePerspective);
    m_shader->updateUniformVariable("uViewportWidth", w);
    m_shader->updateUniformVariable("uViewportHeight", h);
    commitChanges();

    // The callback runs when the partition is drawn, after this method has returned, so it
    // captures no locals and works from the members prepared here.
    partition->dropFunctor([this](DrawEnv* env) { transformReadBack(env); });
    popPartition(action);
}

// Draws the quad that computes the cloud. The order matters: the buffer is activated before
// drawing, and its deactivation performs the read-back, so only then may m_readBackDone be set.
Action::ResultE FboToPointCloudStage::transformReadBack(DrawEnv* drawEnv)
{
    m_fbo->activate(drawEnv);
    // The frame buffer has the viewport's size: draw into all of it, wherever the
    // viewport lies in the window.
    glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    drawEnv->activateState(m_material->getState());
    glBegin(GL_QUADS);
    glColor3f(1.f, 1.f, 1.f);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(-1.f, -1.f);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(1.f, -1.f);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(1.f, 1.f);
    glTexCoord2f(0.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    glPopMatrix();
    drawEnv->deactivateState();
    m_fbo->deactivate(drawEnv);
    m_readBackDone = true;
    return Action::Continue;
}

void FboToPointCloudStage::scheduleDefaultForward(RenderAction* action)
{
    // Fetched before the push, since afterwards the active partition is the new one, which has no
    // target yet.
    RenderPartition* enclosing = action->getActivePartition();
    // Nothing is copied from the enclosing partition, so setupPartition() must supply target,
    // window, viewport, camera and background.
    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    setupPartition(action->getActivePartition(), action->getWindow(), action->getViewarea(),
                   enclosing->getRenderTarget(), action->getCamera(), action->getBackground());
    recurseFromThis(action);
    action->useNodeList(false);
    popPartition(action);
}

void FboToPointCloudStage::setupPartition(RenderPartition* partition, Window* window, Viewarea* viewarea,
                                          FrameBufferObject* target, Camera* camera, Background* background)
{
    partition->setRenderTarget(target);
    partition->setWindow(window);

    // Without a viewarea the bounds 0 to 1 cover the whole target.
    const Real32 left   = viewarea != nullptr ? viewarea->getLeft() : 0.f;
    const Real32 bottom = viewarea != nullptr ? viewarea->getBottom() : 0.f;
    const Real32 right  = viewarea != nullptr ? viewarea->getRight() : 1.f;
    const Real32 top    = viewarea != nullptr ? viewarea->getTop() : 1.f;
    UInt16       width = 1, height = 1;
    // A frame buffer's size takes precedence over the window's, because the bounds refer to the
    // surface actually drawn into. With neither, the size stays 1 x 1 and a warning is logged.
    if(target != nullptr)
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    else if(window != nullptr)
    {
        width  = static_cast<UInt16>(window->getWidth());
        height = static_cast<UInt16>(window->getHeight());
    }
    else
    {
        SWARNING << "FboToPointCloudStage::setupPartition: No target or window." << std::endl;
    }
    partition->calcViewportDimension(left, bottom, right, top, width, height);
    setupPartitionCamera(partition, camera, KeepTile);
    partition->setBackground(background);
}

} // namespace OSG
