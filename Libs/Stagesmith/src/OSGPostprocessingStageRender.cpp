// The post-processing stage at work: the build of its scene frame buffer, pass chain and
// stage data, the traversal into the scene partition, and the callback that runs the
// passes.
#include "OSGPostprocessingStage.h"

#include "OSGChangeList.h"
#include "OSGDrawEnv.h"
#include "OSGFieldBounds.h"
#include "OSGGL.h"
#include "OSGLog.h"
#include "OSGMatrixUtility.h"
#include "OSGPostprocessingStageRenderPass.h"
#include "OSGRenderAction.h"
#include "OSGStagePartitionSetup.h"
#include "OSGStageRenderTexture.h"
#include "OSGTextureBaseChunk.h"
#include "OSGThread.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

// Starts from the number of units TextureBaseChunk has and lowers it to what the window reports:
// 16 and a reported 8 would give 8. Without a window, or with a reported value below 1, the
// starting number stays.
UInt32 PostprocessingStage::textureUnitLimit(RenderAction* action)
{
    UInt32  limit = TextureBaseChunk::NumTextureUnits;
    Window* win   = action != nullptr ? action->getWindow() : nullptr;
    if(win != nullptr)
    {
        const Real32 units = win->getConstantValue(GL_MAX_TEXTURE_IMAGE_UNITS);
        if(units >= 1.f)
            limit = std::min(limit, static_cast<UInt32>(units));
    }
    return limit;
}

void PostprocessingStage::initData(RenderAction* action, Int32 width, Int32 height)
{
    // A null result comes back before any render target is set, so the next renderEnter finds none
    // and tries again.
    PostprocessingStageDataRecPtr data = setupStageData(width, height, textureUnitLimit(action));
    if(data == nullptr)
        return;
    // The size is stored as given, not raised to 1 as in setupStageData. For a viewport of width 0
    // the textures are 1 wide but the data says 0, so the comparison in renderEnter matches and
    // does not resize each frame.
    data->setWidth(width);
    data->setHeight(height);
    setData(data, getDataSlotId(), action);
}

PostprocessingStageDataTransitPtr PostprocessingStage::setupStageData(Int32 width, Int32 height, UInt32 maxUnits)
{
    // Created before anything else, so that a failure leaves the textures, the passes, the render
    // target and the thread's local flags as they were.
    PostprocessingStageDataTransitPtr data = PostprocessingStageData::createLocal(FCLocal::All);
    if(!data)
        return data;
    // A viewport without extent still gets a frame buffer and textures of 1 x 1.
    width  = std::max(width, 1);
    height = std::max(height, 1);

    // Paired with resetCurrentLocalFlags below. A return added between the two would leave the
    // flags set for whatever this thread creates next.
    Thread::setCurrentLocalFlags(FCLocal::All);
    FrameBufferObjectRecPtr scene = FrameBufferObject::createLocal();

    _pSceneDepthTex = makeRenderTexture(GL_LUMINANCE, width, height, GL_FLOAT, GL_LINEAR, GL_DEPTH_COMPONENT);
    // The texture was requested with GL_LUMINANCE as its pixel format; a depth texture needs a
    // depth external format to go with it.
    _pSceneDepthTex->setExternalFormat(GL_DEPTH_COMPONENT);
    TextureBufferRecPtr depthBuffer = makeTextureBuffer(_pSceneDepthTex);

    _pSceneColorTex                 = makeRenderTexture(GL_RGB, width, height, GL_FLOAT, GL_LINEAR,
                                                        boundTargetFormat(this, "ColorBufferFormat", getColorBufferFormat(), GL_RGB));
    TextureBufferRecPtr colorBuffer = makeTextureBuffer(_pSceneColorTex);

    scene->setSize(UInt16(width), UInt16(height));
    scene->setColorAttachment(colorBuffer, 0);
    scene->setDepthAttachment(depthBuffer);
    scene->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT);
    // From here on renderEnter finds a target and no longer asks for a build, until changed()
    // clears it.
    setRenderTarget(scene);

    // Passes of an earlier build have to go first, because each new pass is handed this list to
    // find the ones before it.
    _vRenderPassData.clear();
    const UInt32 count = getNumBuiltPasses();
    for(UInt32 i = 0; i < count; ++i)
    {
        // The list is passed while it grows: pass i sees passes 0 to i - 1. The test i + 1 ==
        // count marks the last pass, the one that draws into the viewport; with 3 passes that is
        // pass 2.
        _vRenderPassData.push_back(std::make_shared<RenderPassData>(
            getVertexShaders(i), getFragmentShaders(i), i + 1 == count, i, width, height, data.get(),
            getBoundedPassSize(i), _pSceneColorTex, _pSceneDepthTex, _vRenderPassData, scene, maxUnits));
    }

    Thread::resetCurrentLocalFlags();
    commitChanges();
    return data;
}

void PostprocessingStage::resizeStageData(PostprocessingStageData* data, Int32 width, Int32 height)
{
    if(data == nullptr)
        return;
    for(const RenderPassDataPtr& pass : _vRenderPassData)
        pass->resize(width, height, _vRenderPassData);
    resizeRenderTexture(_pSceneDepthTex, GL_LUMINANCE, width, height, GL_FLOAT);
    resizeRenderTexture(_pSceneColorTex, GL_RGB, width, height, GL_FLOAT);
    if(FrameBufferObject* scene = getRenderTarget())
        scene->setSize(UInt16(std::max(width, 1)), UInt16(std::max(height, 1)));
    // Recording the new size keeps the comparisons in renderEnter and postProcess from resizing
    // again until the viewport changes.
    data->setWidth(width);
    data->setHeight(height);
}

Action::ResultE PostprocessingStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    ra->disableDefaultPartition();
    // The viewport's pixel size, from the partition the stage is entered in.
    const Int32 width  = ra->getActivePartition()->getDrawEnv().getPixelWidth();
    // Both sizes have to be read before pushPartition below, which makes another partition the
    // active one and copies nothing into it.
    const Int32 height = ra->getActivePartition()->getDrawEnv().getPixelHeight();

    // The group holds two partitions, the scene and then the callback that reads its textures.
    // Each push needs its pop before endPartitionGroup.
    beginPartitionGroup(ra);
    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = ra->getActivePartition();

    FrameBufferObject* target = getRenderTarget();
    if(target == nullptr)
    {
        // The build can fail, so the target is read again and may still be null; the viewport size
        // below then falls back to the window's.
        initData(ra, width, height);
        target = getRenderTarget();
    }
    else if(auto* data = getData<PostprocessingStageData>(ra))
    {
        // Sized before the scene is drawn, so no frame shows a picture of another size.
        if(data->getWidth() != width || data->getHeight() != height)
            resizeStageData(data, width, height);
    }
    partition->setRenderTarget(target);

    if(ra->getViewarea() != nullptr)
    {
        Window* window = ra->getWindow();
        partition->setWindow(window);
        // The scene buffer is the viewport's size: all of it holds the scene, wherever
        // the viewport lies in the window.
        const UInt16 w = target != nullptr ? target->getWidth() : (window != nullptr ? window->getWidth() : 0);
        const UInt16 h = target != nullptr ? target->getHeight() : (window != nullptr ? window->getHeight() : 0);
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, w, h);
        setupPartitionCamera(partition, ra->getCamera(), KeepTile);
        partition->setBackground(ra->getBackground());
    }
    recurseFromThis(ra);
    ra->useNodeList(false);
    popPartition(ra);

    // The window and the viewport size are copied because postProcess reads both from its DrawEnv.
    pushPartition(ra, RenderPartition::CopyWindow | RenderPartition::CopyViewportSize, RenderPartition::SimpleCallback);
    Matrix projection, translation;
    // Maps the unit square onto the whole viewport: (0, 0) is the lower left corner and (0.5, 0.5)
    // the centre.
    MatrixOrthogonal(projection, 0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
    translation.setIdentity();
    ra->getActivePartition()->setupProjection(projection, translation);
    // The callback holds a bare pointer to this stage and runs when the partition is drawn, after
    // this method has returned, so the stage must live until then.
    ra->getActivePartition()->dropFunctor([this](DrawEnv* env) { postProcess(env); });
    popPartition(ra);
    endPartitionGroup(ra);

    // Comes after initData, so passes built in this very traversal get their uniforms before the
    // callback first draws them.
    for(const RenderPassDataPtr& pass : _vRenderPassData)
        pass->updateUniforms(ra);
    // recurseFromThis has already visited the children for the scene partition; Skip keeps the
    // action from traversing them a second time.
    return Action::Skip;
}

Action::ResultE PostprocessingStage::renderLeave(Action*)
{
    return Action::Skip;
}

void PostprocessingStage::postProcess(DrawEnv* env)
{
    Window* win = env->getWindow();
    // Tested before any GL state is touched, so the early return has nothing to undo.
    if(!win->hasExtension(_uiFramebuffer_object_extension) || !win->hasExtension(_extDepthTexture))
    {
        FNOTICE(("Framebuffer objects not supported on Window %p!\n", static_cast<void*>(win)));
        return;
    }
    glColor3f(1.f, 1.f, 1.f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    auto* data = getData<PostprocessingStageData>(dynamic_cast<RenderAction*>(env->getAction()));
    // Without stage data no pass is drawn, but the matrix pushed above is still popped at the end.
    if(data != nullptr)
    {
        // Checked again although renderEnter did so, because the passes must fit the size the
        // callback's own partition has.
        if(data->getWidth() != env->getPixelWidth() || data->getHeight() != env->getPixelHeight())
            resizeStageData(data, env->getPixelWidth(), env->getPixelHeight());
        // The passes must cover their targets whatever the depth buffer holds, so the test is off
        // while they draw; the former setting is remembered and put back afterwards.
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        glDisable(GL_DEPTH_TEST);
        for(const RenderPassDataPtr& pass : _vRenderPassData)
            pass->draw(env, data);
        env->deactivateState();
        if(depthTest)
            glEnable(GL_DEPTH_TEST);
    }
    glPopMatrix();
}

} // namespace OSG
