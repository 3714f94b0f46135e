#include "OSGHDRWithPostprocessingStage.h"

#include "OSGBlendChunk.h"
#include "OSGCamera.h"
#include "OSGChunkMaterial.h"
#include "OSGFrameBufferObject.h"
#include "OSGMatrixUtility.h"
#include "OSGRenderAction.h"
#include "OSGStagePartitionSetup.h"
#include "OSGStagePassPrograms.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

namespace OSG
{

UInt32 HDRWithPostprocessingStage::_uiFramebufferObjectExt = Window::invalidExtensionID;
UInt32 HDRWithPostprocessingStage::_uiFramebufferBlitExt   = Window::invalidExtensionID;
UInt32 HDRWithPostprocessingStage::_uiFuncDrawBuffers      = Window::invalidFunctionID;
UInt32 HDRWithPostprocessingStage::_uiFuncBindFramebuffer  = Window::invalidFunctionID;
UInt32 HDRWithPostprocessingStage::_uiFuncBlitFramebuffer  = Window::invalidFunctionID;
UInt32 HDRWithPostprocessingStage::_uiARBMultiTextureExt   = Window::invalidExtensionID;
UInt32 HDRWithPostprocessingStage::_uiFuncActiveTexture    = Window::invalidFunctionID;

HDRWithPostprocessingStage::HDRWithPostprocessingStage() = default;

HDRWithPostprocessingStage::HDRWithPostprocessingStage(const HDRWithPostprocessingStage& source) : Inherited(source) {}

HDRWithPostprocessingStage::~HDRWithPostprocessingStage()
{
    _pTonemapShader       = nullptr;
    _pGBufferProgramChunk = nullptr;
    _pSceneBackground     = nullptr;
}

std::string HDRWithPostprocessingStage::getTonemapDefines() const
{
    std::string defines = "#version 120\n";
    if(getAmbientOcclusion())
        defines += "#define ssao\n";
    if(getAbsColor())
        defines += "#define absColor\n";
    return defines;
}

SimpleSHLChunk* HDRWithPostprocessingStage::tonemapShaderOf(const HDRWithPostprocessingStageData* data)
{
    ChunkMaterial* material = data != nullptr ? data->getToneMappingMaterial() : nullptr;
    return material != nullptr ? dynamic_cast<SimpleSHLChunk*>(material->find(SimpleSHLChunk::getClassType()))
                               : nullptr;
}

void HDRWithPostprocessingStage::initData(RenderAction* action, Int32 width, Int32 height)
{
    if(action == nullptr || getData<HDRWithPostprocessingStageData>(action) != nullptr)
        return;
    HDRWithPostprocessingStageDataRecPtr data = setupStageData(width, height);
    if(data == nullptr)
        return;
    data->setWidth(width);
    data->setHeight(height);
    setData(data, getDataSlotId(), action);
}

void HDRWithPostprocessingStage::updateData(RenderAction* action, Int32 width, Int32 height)
{
    HDRWithPostprocessingStageData* data = getData<HDRWithPostprocessingStageData>(action);
    if(data == nullptr)
    {
        initData(action, width, height);
        data = getData<HDRWithPostprocessingStageData>(action);
        if(data == nullptr)
            return;
    }
    else
    {
        resizeStageData(data, width, height);
        if(data->getWidth() != width)
            data->setWidth(width);
        if(data->getHeight() != height)
            data->setHeight(height);
    }

    // Every viewport has its own tone-mapping program; one built before a change of the
    // fields it depends on is built again here.
    SimpleSHLChunk* tonemap = tonemapShaderOf(data);
    if(tonemap == nullptr)
        return;
    ShaderProgram* program = tonemap->getMFFragmentShader()->size() > 0 ? tonemap->getFragmentShader(0) : nullptr;
    if(program == nullptr || program->getDefines() != getTonemapDefines())
        rebuildTonemapShader(tonemap);

    setTonemapUniforms(tonemap);

    if(auto* blend = dynamic_cast<BlendChunk*>(data->getToneMappingMaterial()->find(BlendChunk::getClassType())))
        setTonemapBlending(blend, keepsTarget(action->getBackground()));
}

void HDRWithPostprocessingStage::setTonemapBlending(BlendChunk* blend, bool overTarget) const
{
    // The picture replaces what the target holds, or with combineBlend is blended over it by
    // the scene's alpha. Over a target that keeps what earlier drawing left, the scene buffer
    // started transparent, so the picture is premultiplied by the scene's alpha and always
    // goes over the target: as it is, or weighted by that alpha once more with combineBlend.
    const bool   blending = overTarget || getCombineBlend();
    const GLenum source   = overTarget && !getCombineBlend() ? GL_ONE : GL_SRC_ALPHA;
    if(blend->getIgnore() != !blending)
        blend->setIgnore(!blending);
    if(blend->getSrcFactor() != source)
        blend->setSrcFactor(source);
    if(blend->getDestFactor() != GL_ONE_MINUS_SRC_ALPHA)
        blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
}

void HDRWithPostprocessingStage::setupScenePartition(RenderAction* action, FrameBufferObject* target, bool gBuffer)
{
    RenderPartition* partition = action->getActivePartition();
    partition->setRenderTarget(target);
    Viewarea* viewarea = action->getViewarea();
    if(viewarea == nullptr)
        return;
    Window* window = action->getWindow();
    partition->setWindow(window);
    if(target != nullptr)
    {
        // The scene buffers are sized for the viewport (or the stage's render target):
        // all of them is drawn.
        FrameBufferObject* sized = gBuffer && getRenderTarget() != nullptr ? getRenderTarget() : target;
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, sized->getWidth(), sized->getHeight());
    }
    else
    {
        const UInt16 w = window != nullptr ? static_cast<UInt16>(window->getWidth()) : 0;
        const UInt16 h = window != nullptr ? static_cast<UInt16>(window->getHeight()) : 0;
        partition->calcViewportDimension(viewarea->getLeft(), viewarea->getBottom(), viewarea->getRight(),
                                         viewarea->getTop(), w, h);
    }
    setupPartitionCamera(partition, action->getCamera(), CopyTile);
    // The viewport's background goes into the scene buffers and is tone-mapped with the scene.
    // A background that keeps the target would leave the buffers as the last frame left them:
    // they start transparent then, and only what the subtree draws covers the target.
    Background* background = action->getBackground();
    if(keepsTarget(background))
    {
        if(_pSceneBackground == nullptr)
            _pSceneBackground = makeBlackClear();
        background = _pSceneBackground;
    }
    partition->setBackground(background);
}

Action::ResultE HDRWithPostprocessingStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    // The stage always works at the render target's resolution and also shows its picture
    // in the window. Setting only what differs keeps the stage from being marked changed
    // every frame.
    if(!getUseExternalRenderTargetResolution())
        setUseExternalRenderTargetResolution(true);
    if(!getAlwaysUpdatedDefaultFramebuffer())
        setAlwaysUpdatedDefaultFramebuffer(true);

    // Without its tone mapping the stage would leave the view empty.
    if(passProgramRefused(this, ra,
                          {{"tone-mapping pass", tonemapShaderOf(getData<HDRWithPostprocessingStageData>(ra))}}))
        return Action::Continue;

    ra->disableDefaultPartition();
    const DrawEnv& viewportEnv = ra->getActivePartition()->getDrawEnv();
    const Int32    width       = viewportEnv.getPixelWidth();
    const Int32    height      = viewportEnv.getPixelHeight();

    beginPartitionGroup(ra);

    // 1. The scene into the floating-point scene buffer.
    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    if(getData<HDRWithPostprocessingStageData>(ra) == nullptr)
        initData(ra, width, height);
    else
        updateData(ra, width, height);
    HDRWithPostprocessingStageData* data = getData<HDRWithPostprocessingStageData>(ra);
    setupScenePartition(ra, data != nullptr ? data->getSceneRenderTarget() : nullptr, false);
    recurseFromThis(ra);
    ra->useNodeList(false);
    popPartition(ra);

    // 2. The scene again, every material drawn with the G-buffer programs, into the
    // positions and normals.
    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* gPartition = ra->getActivePartition();
    gPartition->pushState();
    updateData(ra, width, height);
    data = getData<HDRWithPostprocessingStageData>(ra);
    setupScenePartition(ra, data != nullptr ? data->getGBufferRenderTarget() : nullptr, true);
    if(_pGBufferProgramChunk != nullptr)
        gPartition->addOverride(_pGBufferProgramChunk->getClassId(), _pGBufferProgramChunk);
    const RenderPropBitVector property = ra->getRenderProperty();
    ra->setRenderProperty(SystemRenderProperties[2]);
    recurseFromThis(ra);
    ra->setRenderProperty(property);
    ra->useNodeList(false);
    popPartition(ra);

    // 3. Shrink, blur and tone mapping, in a callback.
    pushPartition(ra, RenderPartition::CopyWindow | RenderPartition::CopyViewportSize, RenderPartition::SimpleCallback);
    RenderPartition* post = ra->getActivePartition();
    // Into the window the partition clears with the viewport's background; the pass clears
    // a render target (all of it, as it draws all of it) and the window's part itself.
    if(getRenderTarget() != nullptr)
        post->setRenderTarget(getRenderTarget());
    else
        post->setBackground(ra->getBackground());
    Matrix projection, translation;
    MatrixOrthogonal(projection, 0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
    translation.setIdentity();
    if(Camera* camera = ra->getCamera())
    {
        post->getDrawEnv().setTileFullSize(camera->tileGetFullSize());
        post->getDrawEnv().setTileRegion(camera->tileGetRegion());
    }
    post->setupProjection(projection, translation);
    post->dropFunctor([this](DrawEnv* env) { postProcess(env); });
    popPartition(ra);

    endPartitionGroup(ra);
    return Action::Skip;
}

Action::ResultE HDRWithPostprocessingStage::renderLeave(Action*)
{
    return Action::Continue;
}

void HDRWithPostprocessingStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // One build serves a change of both fields.
    if((whichField & (AmbientOcclusionFieldMask | AbsColorFieldMask)) != 0 && _pTonemapShader != nullptr)
        rebuildTonemapShader();
    Inherited::changed(whichField, origin, details);
}

void HDRWithPostprocessingStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    if(ePhase != TypeBase::FactoryPost)
        return;
    _uiFramebufferObjectExt = Window::registerExtension("GL_EXT_framebuffer_object");
    _uiFramebufferBlitExt   = Window::registerExtension("GL_EXT_framebuffer_blit");
    _uiFuncDrawBuffers      = Window::registerFunction("glDrawBuffersARB", _uiFramebufferObjectExt, 0xFFFF);
    _uiFuncBindFramebuffer  = Window::registerFunction("glBindFramebufferEXT", _uiFramebufferObjectExt, 0xFFFF);
    _uiFuncBlitFramebuffer  = Window::registerFunction("glBlitFramebufferEXT", _uiFramebufferBlitExt, 0xFFFF);
    _uiARBMultiTextureExt   = Window::registerExtension("GL_ARB_multitexture");
    _uiFuncActiveTexture    = Window::registerFunction("glActiveTextureARB", _uiARBMultiTextureExt, 0xFFFF);
}

UInt32 HDRWithPostprocessingStage::getFramePasses(const RenderActionBase*) const
{
    // The scene twice (colour, G-buffer), then shrink, two blurs and the tone mapping.
    return 6;
}

} // namespace OSG
