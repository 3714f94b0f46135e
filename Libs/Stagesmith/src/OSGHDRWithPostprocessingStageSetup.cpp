// The HDR stage's per-viewport objects: building a stage data, sizing its buffers and blur
// programs, and building the tone-mapping program.
#include "OSGHDRWithPostprocessingStage.h"

#include "OSGFieldBounds.h"

#include "OSGBlendChunk.h"
#include "OSGChangeList.h"
#include "OSGChunkMaterial.h"
#include "OSGDepthChunk.h"
#include "OSGFilterPrograms.h"
#include "OSGFrameBufferObject.h"
#include "OSGMaterialChunk.h"
#include "OSGRenderBuffer.h"
#include "OSGStageRenderTexture.h"
#include "OSGTextureEnvChunk.h"
#include "OSGThread.h"

#include <algorithm>

namespace OSG
{

namespace
{

// A texture and its environment, added to a material at one texture unit.
void addTexture(ChunkMaterial* material, TextureObjChunk* texture, Int32 unit)
{
    TextureEnvChunkRecPtr env = TextureEnvChunk::create();
    env->setEnvMode(GL_REPLACE);
    material->addChunk(texture, unit);
    material->addChunk(env, unit);
}

// A frame buffer of width x height with the given colour attachments and draw buffers.
FrameBufferObjectTransitPtr makeFrameBuffer(Int32 width, Int32 height, std::initializer_list<TextureObjChunk*> colors,
                                            bool drawBuffers)
{
    FrameBufferObjectTransitPtr fbo = FrameBufferObject::create();
    // Both sizes are narrowed to UInt16, so callers have to pass values that fit 16 bits.
    fbo->setSize(UInt16(width), UInt16(height));
    UInt32 index = 0;
    for(TextureObjChunk* color : colors)
    {
        TextureBufferRecPtr buffer = makeTextureBuffer(color);
        fbo->setColorAttachment(buffer, index);
        // The position in the list picks the attachment, so the second texture becomes colour
        // attachment 1. Without drawBuffers nothing is added to the list of draw buffers, and
        // whoever renders must fill it, as postProcess does for the blur buffer.
        if(drawBuffers)
            fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT + index);
        ++index;
    }
    return fbo;
}

// The size of a buffer at 1/divisor of the full size (never empty).
Int32 part(Int32 size, Int32 divisor)
{
    // Integer division rounds down: 1023 / 4 gives 255, while 3 / 4 gives 0 and is raised to 1.
    return std::max(size / divisor, 1);
}

// Resizes `fbo` and its attachments unless it has that size already; whether it did.
bool resizeTo(FrameBufferObject* fbo, Int32 width, Int32 height)
{
    // A missing buffer counts as unchanged, so it gives the caller no reason to commit.
    if(fbo == nullptr || (fbo->getWidth() == width && fbo->getHeight() == height))
        return false;
    fbo->resizeAll(UInt16(width), UInt16(height));
    return true;
}

// Sets the fragment program of `shader` unless it is that text already; whether it did.
bool setProgramText(SimpleSHLChunk* shader, const std::string& text)
{
    // Comparing the text first keeps an unchanged program from being set, and so marked as
    // changed, again.
    if(shader == nullptr || shader->getFragmentProgram() == text)
        return false;
    shader->setFragmentProgram(text);
    return true;
}

} // namespace

Real32 HDRWithPostprocessingStage::boundedBlurWidth() const
{
    // The blur program has a tap per texel of the radius.
    return boundField<Real32>(this, "blurWidth", getBlurWidth(), 0.f, 64.f);
}

// Works in dependency order: textures first, then the frame buffers that render into them, then
// the materials that sample them, so one pass's output is the next one's input.
HDRWithPostprocessingStageDataTransitPtr HDRWithPostprocessingStage::setupStageData(Int32 width, Int32 height)
{
    HDRWithPostprocessingStageDataTransitPtr data = HDRWithPostprocessingStageData::createLocal(FCLocal::All);
    if(!data)
        return data;

    FrameBufferObject* target = getRenderTarget();
    // A render target's size outranks the viewport's while building; resizeStageData at the end
    // settles the final size. A size of 0 becomes 1.
    const Int32        W      = std::max(target != nullptr ? Int32(target->getWidth()) : width, 1);
    const Int32        H      = std::max(target != nullptr ? Int32(target->getHeight()) : height, 1);
    const GLenum       format = boundTargetFormat(this, "bufferFormat", getBufferFormat(), GL_RGBA16F);

    // Containers created from here on take these local flags, until resetCurrentLocalFlags near
    // the end. The null return above comes earlier and so leaves no flags behind; a new early
    // return below would have to reset them first.
    Thread::setCurrentLocalFlags(FCLocal::All);

    // Scene colour and depth.
    TextureObjChunkRecPtr sceneDepth =
        makeRenderTexture(GL_DEPTH_COMPONENT, W, H, GL_FLOAT, GL_NEAREST, GL_DEPTH24_STENCIL8_EXT);
    sceneDepth->setExternalFormat(GL_DEPTH_COMPONENT);
    TextureObjChunkRecPtr   sceneColor  = makeRenderTexture(GL_RGB, W, H, GL_FLOAT, GL_LINEAR, format);
    FrameBufferObjectRecPtr scene       = makeFrameBuffer(W, H, {sceneColor}, true);
    TextureBufferRecPtr     depthBuffer = makeTextureBuffer(sceneDepth);
    scene->setDepthAttachment(depthBuffer);
    data->setSceneRenderTarget(scene);

    // G-buffer of positions and normals, drawn with the G-buffer programs.
    TextureObjChunkRecPtr positions = makeRenderTexture(GL_RGBA, W, H, GL_FLOAT, GL_NEAREST, GL_RGBA32F_ARB);
    TextureObjChunkRecPtr normals   = makeRenderTexture(GL_RGBA, W, H, GL_FLOAT, GL_NEAREST, GL_RGBA32F_ARB);
    positions->setScale(false);
    normals->setScale(false);
    ShaderProgramRecPtr gVertex   = ShaderProgram::createVertexShader(false);
    ShaderProgramRecPtr gFragment = ShaderProgram::createFragmentShader();
    _pGBufferProgramChunk         = ShaderProgramChunk::create();
    gVertex->readProgram((getShaderPath() + "gBufferVP.glsl").c_str());
    gFragment->readProgram((getShaderPath() + "gBufferFP.glsl").c_str());
    _pGBufferProgramChunk->addShader(gVertex);
    _pGBufferProgramChunk->addShader(gFragment);
    RenderBufferRecPtr gDepth = RenderBuffer::create();
    gDepth->setInternalFormat(GL_DEPTH24_STENCIL8_EXT);
    // Positions go to colour attachment 0 and normals to 1; the tone-mapping material below
    // samples them at units 2 and 3.
    FrameBufferObjectRecPtr gBuffer = makeFrameBuffer(W, H, {positions, normals}, true);
    gBuffer->setDepthAttachment(gDepth);
    data->setGBufferRenderTarget(gBuffer);

    // Half and quarter size.
    TextureObjChunkRecPtr   shrinkTex = makeRenderTexture(GL_RGB, part(W, 2), part(H, 2), GL_FLOAT, GL_LINEAR, format);
    // For a 1280 x 720 scene the shrink buffer is 640 x 360 and the blur buffer 320 x 180.
    FrameBufferObjectRecPtr shrink    = makeFrameBuffer(part(W, 2), part(H, 2), {shrinkTex}, true);
    data->setShrinkRenderTarget(shrink);
    TextureObjChunkRecPtr   blur0 = makeRenderTexture(GL_RGB, part(W, 4), part(H, 4), GL_FLOAT, GL_LINEAR, format);
    TextureObjChunkRecPtr   blur1 = makeRenderTexture(GL_RGB, part(W, 4), part(H, 4), GL_FLOAT, GL_LINEAR, format);
    // Two textures of one size let each blur pass read one and write the other. No draw buffers
    // are set here, as postProcess switches between the two attachments itself.
    FrameBufferObjectRecPtr blur  = makeFrameBuffer(part(W, 4), part(H, 4), {blur0, blur1}, false);
    data->setBlurRenderTarget(blur);

    MaterialChunkRecPtr unlit = MaterialChunk::create();
    unlit->setLit(false);
    BlendChunkRecPtr blend = BlendChunk::create();
    // As for a viewport of its own; updateData sets it for the viewport drawn.
    setTonemapBlending(blend, false);
    // The full-screen quad must not be rejected by whatever depth the target holds.
    DepthChunkRecPtr noDepth = DepthChunk::create();
    noDepth->setEnable(false);

    ChunkMaterialRecPtr toneMapping = ChunkMaterial::create();
    toneMapping->addChunk(unlit, State::AutoSlotReplace);
    toneMapping->addChunk(blend, State::AutoSlotReplace);
    toneMapping->addChunk(noDepth, State::AutoSlotReplace);
    // The units must match the sampler numbers in setTonemapUniforms. The blur comes from blur0
    // because the vertical pass, the last one, writes there.
    addTexture(toneMapping, sceneColor, 0);
    addTexture(toneMapping, blur0, 1);
    addTexture(toneMapping, positions, 2);
    addTexture(toneMapping, normals, 3);
    // The argument-less rebuildTonemapShader works on this member, so it has to be assigned before
    // the call. An older stage data keeps its own chunk through its material.
    _pTonemapShader = SimpleSHLChunk::createLocal(FCLocal::All);
    rebuildTonemapShader();
    toneMapping->addChunk(_pTonemapShader, 0);
    data->setToneMappingMaterial(toneMapping);

    SimpleSHLChunkRecPtr shrinkProgram  = generate2DShrinkHalfFilterFP(0);
    ChunkMaterialRecPtr  shrinkMaterial = ChunkMaterial::create();
    shrinkMaterial->addChunk(unlit, State::AutoSlotReplace);
    addTexture(shrinkMaterial, sceneColor, 0);
    shrinkMaterial->addChunk(shrinkProgram, 0);
    data->setShrinkMaterial(shrinkMaterial);

    ChunkMaterialRecPtr blurMaterial = ChunkMaterial::create();
    blurMaterial->addChunk(unlit, State::AutoSlotReplace);
    addTexture(blurMaterial, shrinkTex, 0);
    addTexture(blurMaterial, blur0, 1);
    addTexture(blurMaterial, blur1, 2);
    // The shrink program is the material's default and makes the quarter-size copy from unit 0;
    // postProcess then overrides it with the two blur programs and leaves the rest of the
    // material's state in force.
    blurMaterial->addChunk(shrinkProgram, 0);
    data->setBlurMaterial(blurMaterial);

    // The horizontal pass reads the quarter-size copy in blur 0 and writes blur 1, the
    // vertical one reads blur 1 and writes blur 0.
    SimpleSHLChunkRecPtr hBlur = generate1DConvolutionFilterFP(boundedBlurWidth(), false, true, part(W, 2), part(H, 2));
    // Unit 1 of the blur material holds blur0, the quarter-size copy.
    hBlur->addUniformVariable("inputTex", Int32(1));
    data->setHBlurShader(hBlur);
    SimpleSHLChunkRecPtr vBlur = generate1DConvolutionFilterFP(boundedBlurWidth(), true, true, part(W, 2), part(H, 2));
    // Unit 2 holds blur1, the horizontal pass's result.
    vBlur->addUniformVariable("inputTex", Int32(2));
    data->setVBlurShader(vBlur);

    // Without the external resolution option, a render target of another size is brought to the
    // viewport's size here, and the new buffers with it.
    resizeStageData(data.get(), width, height);

    Thread::resetCurrentLocalFlags();
    // Commits what was recorded above at once, so the new containers can be used in the frame
    // being drawn.
    Thread::getCurrentChangeList()->doCommitChanges(8, 0);
    return data;
}

// Picks the size first, then brings each buffer to it. With the external resolution option the
// render target dictates the size; otherwise the viewport does, and the render target is resized
// along with the buffers.
void HDRWithPostprocessingStage::resizeStageData(HDRWithPostprocessingStageData* data, Int32 width, Int32 height)
{
    if(data == nullptr)
        return;
    FrameBufferObject* target = getRenderTarget();
    bool               change = false;
    Int32              W = width, H = height;
    if(getUseExternalRenderTargetResolution() && target != nullptr)
    {
        W = target->getWidth();
        H = target->getHeight();
    }
    else if(target != nullptr)
        change |= resizeTo(target, std::max(width, 1), std::max(height, 1));
    W = std::max(W, 1);
    H = std::max(H, 1);

    // The |= form runs every resize even after one has reported a change; a short-circuiting ||
    // would skip the rest.
    change |= resizeTo(data->getSceneRenderTarget(), W, H);
    change |= resizeTo(data->getShrinkRenderTarget(), part(W, 2), part(H, 2));
    change |= resizeTo(data->getBlurRenderTarget(), part(W, 4), part(H, 4));
    change |= resizeTo(data->getGBufferRenderTarget(), W, H);

    // The blur programs hold the texel size and the blur width: made anew when either
    // changed, not every frame.
    change |= setProgramText(data->getHBlurShader(), generate1DConvolutionFilterFPString(boundedBlurWidth(), false,
                                                                                         true, part(W, 2), part(H, 2)));
    change |= setProgramText(data->getVBlurShader(), generate1DConvolutionFilterFPString(boundedBlurWidth(), true, true,
                                                                                         part(W, 2), part(H, 2)));
    if(change)
        Thread::getCurrentChangeList()->doCommitChanges(0, 0);
}

void HDRWithPostprocessingStage::rebuildTonemapShader()
{
    rebuildTonemapShader(_pTonemapShader);
}

void HDRWithPostprocessingStage::rebuildTonemapShader(SimpleSHLChunk* shader)
{
    if(shader == nullptr)
        return;
    // The old fragment shader has to go first, or the new one would be added beside it.
    shader->clearFragmentShaders();
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    fragment->readProgram((getShaderPath() + "hdrStageFP.glsl").c_str());
    // The defines carry the choices that are compiled in, whereas the uniforms set last can change
    // without a rebuild.
    fragment->setDefines(getTonemapDefines());
    shader->addShader(fragment);
    setTonemapUniforms(shader);
}

void HDRWithPostprocessingStage::setTonemapUniforms(SimpleSHLChunk* shader) const
{
    // Adding a uniform that is there updates it, and an unchanged value records nothing.
    shader->addUniformVariable("sceneTex", Int32(0));
    shader->addUniformVariable("blurTex", Int32(1));
    shader->addUniformVariable("positionTex", Int32(2));
    shader->addUniformVariable("normalTex", Int32(3));
    shader->addUniformVariable("blurAmount", getBlurAmount());
    shader->addUniformVariable("exposure", getExposure());
    shader->addUniformVariable("effectAmount", getEffectAmount());
    shader->addUniformVariable("gamma", getGamma());
    if(getAmbientOcclusion())
        shader->addUniformVariable("ssaoRadius", getAmbientOcclusionRadius());
}

} // namespace OSG
