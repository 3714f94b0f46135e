/*
 * Builds one post-processing pass and keeps it current from frame to frame. The constructor
 * searches both program texts for the published names, binds only the textures found there and
 * declares the uniforms. After that, resize follows the viewport, updateUniforms refreshes the
 * buffer size and camera values, and draw finds the material and frame buffer again in the stage's
 * data by the pass index. That index is also part of the uniform names under which later passes
 * read this output. Passes are therefore built and resized in index order, since each one takes
 * sizes from the images of earlier outputs.
 */
#include "OSGPostprocessingStageRenderPass.h"

#include "OSGCamera.h"
#include "OSGChunkMaterial.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGMaterialChunk.h"
#include "OSGRenderAction.h"
#include "OSGShaderProgramVariables.h"
#include "OSGStageRenderTexture.h"
#include "OSGStageScreenQuad.h"
#include "OSGTextureEnvChunk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OSG
{

Int32 PostprocessingStage::RenderPassData::scaledSize(Real32 factor, Int32 size)
{
    // A factor of 0 would leave an empty, incomplete frame buffer. A side is what a frame
    // buffer's size field holds at most: one larger than the context takes is refused where
    // the target is bound, and the frame budget bounds what the others cost.
    const Real32 scaled = factor * Real32(size);
    // Written as a negated test so that a NaN factor, for which each comparison is false, also
    // ends at 1 and never reaches the integer cast.
    if(!(scaled >= 1.f))
        return 1;
    const Int32 largest = std::numeric_limits<UInt16>::max(); // FrameBufferObject::setSize
    // The comparison is made in floating point before the cast, because converting a float too
    // large for Int32 is undefined. Factor 100 of 1920 is 192000 and gives 65535.
    return scaled < Real32(largest) ? Int32(scaled) : largest;
}

// The material, and the frame buffer of a pass that is not the last, are appended to lists in
// `data`, and draw looks them up at `index`. Both agree only if the lists start empty, passes are
// built in index order and the last pass comes at the end.
PostprocessingStage::RenderPassData::RenderPassData(const std::string& vertexProgram,
                                                    const std::string& fragmentProgram, bool isLastPass, UInt32 index,
                                                    Int32 width, Int32 height, PostprocessingStageData* data,
                                                    const Vec2f& size, TextureObjChunk* sceneColorTex,
                                                    TextureObjChunk* sceneDepthTex, const RenderPassDataList& passes,
                                                    FrameBufferObject* sceneTarget, UInt32 maxUnits)
    : _bIsLastPass(isLastPass), _uiIndex(index), _vSize(size), _bUsesSceneColorTex(false), _bUsesSceneDepthTex(false),
      _bUsesFBOWidth(false), _bUsesFBOHeight(false), _bUsesCameraNear(false), _bUsesCameraFar(false)
{
    if(!isLastPass)
    {
        const Int32 w              = scaledSize(size[0], width);
        const Int32 h              = scaledSize(size[1], height);
        _pTarget                   = FrameBufferObject::createLocal();
        // Floating-point texels keep values outside 0 to 1 for the next pass. Linear filtering
        // blends neighbours when a pass of another size samples this output.
        _pOutputTex                = makeRenderTexture(GL_RGB, w, h, GL_FLOAT, GL_LINEAR, GL_RGB32F_ARB);
        TextureBufferRecPtr buffer = makeTextureBuffer(_pOutputTex);
        _pTarget->setSize(UInt16(w), UInt16(h));
        // Colour is the only attachment; there is no depth buffer, so the pass cannot rely on
        // depth testing in its own target.
        _pTarget->setColorAttachment(buffer, 0);
        _pTarget->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT);
        data->pushToRenderTargets(_pTarget);
    }
    else
        _pTarget = sceneTarget;

    // Plain text search: a name in a comment or inside a longer identifier counts too.
    auto names = [&vertexProgram, &fragmentProgram](const std::string& name) {
        return fragmentProgram.find(name) != std::string::npos || vertexProgram.find(name) != std::string::npos;
    };
    // These flags are settled once here; updateUniforms tests the size and camera ones and does
    // not search the texts again.
    _bUsesSceneColorTex = names(ShaderSceneColorTexName);
    _bUsesSceneDepthTex = names(ShaderSceneDepthTexName);
    _bUsesFBOWidth      = names(ShaderFBOWidthName);
    _bUsesFBOHeight     = names(ShaderFBOHeightName);
    _bUsesCameraNear    = names(ShaderCameraNearName);
    _bUsesCameraFar     = names(ShaderCameraFarName);

    ChunkMaterialRecPtr   material = ChunkMaterial::createLocal();
    TextureEnvChunkRecPtr env      = TextureEnvChunk::createLocal();
    env->setEnvMode(GL_REPLACE);
    _pShader = SimpleSHLChunk::createLocal();

    // Units are handed out without gaps: scene colour first, then scene depth, then earlier
    // outputs in pass order. Programs that name the scene depth and the output of pass 0 get depth
    // at unit 0 and that output at unit 1.
    UInt32 unit = 0;
    // Binds `texture` at the next unit under the sampler `name`; a texture past the
    // context's units is left out.
    auto bind = [&](TextureObjChunk* texture, const std::string& name) {
        if(unit >= maxUnits)
        {
            SWARNING << "PostprocessingStage: pass " << index << " names more textures than the " << maxUnits
                     << " texture units there are; " << name << " is not bound." << std::endl;
            return;
        }
        // Texture, environment and sampler uniform must all carry the same unit number, so the
        // counter moves on only after the three are set.
        material->addChunk(texture, Int32(unit));
        material->addChunk(env, Int32(unit));
        _pShader->addUniformVariable(name.c_str(), Int32(unit));
        ++unit;
    };
    if(_bUsesSceneColorTex)
        bind(sceneColorTex, ShaderSceneColorTexName);
    if(_bUsesSceneDepthTex)
        bind(sceneDepthTex, ShaderSceneDepthTexName);

    // Only earlier passes are in the list, so a program that names its own output or a later one
    // gets no binding for it.
    for(const RenderPassDataPtr& pass : passes)
    {
        // A last pass owns no output texture, so it offers nothing to read.
        if(pass == nullptr || pass->getOutputTexture() == nullptr)
            continue;
        const Image* output = pass->getOutputTexture()->getImage();
        if(names(pass->getColorTexUniformName()))
            bind(pass->getOutputTexture(), pass->getColorTexUniformName());
        if(names(pass->getWidthUniformName()))
        {
            // The size uniform does not depend on the texture binding: a program may name the
            // width alone, or the texture may have been refused for lack of units.
            _pShader->addUniformVariable(pass->getWidthUniformName().c_str(), Real32(output->getWidth()));
            // The index is remembered so that resize can refresh this value once the earlier
            // output has changed size.
            _vWidthPasses.push_back(pass->_uiIndex);
        }
        if(names(pass->getHeightUniformName()))
        {
            _pShader->addUniformVariable(pass->getHeightUniformName().c_str(), Real32(output->getHeight()));
            _vHeightPasses.push_back(pass->_uiIndex);
        }
    }

    // With lighting off, the scene's lights do not affect the quad.
    MaterialChunkRecPtr unlit = MaterialChunk::createLocal();
    unlit->setLit(false);
    material->addChunk(unlit, State::AutoSlotReplace);

    _pShader->setVertexProgram(vertexProgram);
    _pShader->setFragmentProgram(fragmentProgram);
    // All four are declared with placeholder values whether or not the programs name them.
    // updateUniforms later overwrites those that are named.
    _pShader->addUniformVariable(ShaderFBOWidthName.c_str(), 0.f);
    _pShader->addUniformVariable(ShaderFBOHeightName.c_str(), 0.f);
    _pShader->addUniformVariable(ShaderCameraNearName.c_str(), 0.f);
    _pShader->addUniformVariable(ShaderCameraFarName.c_str(), 1.f);
    material->addChunk(_pShader, 0);
    data->pushToShaderMaterials(material);
}

PostprocessingStage::RenderPassData::~RenderPassData() = default;

// The index is written in decimal between the two fixed parts, so each pass publishes its own
// names. Later passes call this on the earlier pass, which keeps the searched name and the bound
// name the same.
std::string PostprocessingStage::RenderPassData::getColorTexUniformName() const
{
    return PrePassXName + std::to_string(_uiIndex) + PostPassXColorTexName;
}

std::string PostprocessingStage::RenderPassData::getWidthUniformName() const
{
    return PrePassXName + std::to_string(_uiIndex) + PostPassXColorWidthName;
}

std::string PostprocessingStage::RenderPassData::getHeightUniformName() const
{
    return PrePassXName + std::to_string(_uiIndex) + PostPassXColorHeightName;
}

// Returns without drawing when `data` holds no entry for this index. The last pass activates no
// frame buffer and draws into whichever one is bound at the call.
void PostprocessingStage::RenderPassData::draw(DrawEnv* env, PostprocessingStageData* data)
{
    if(data == nullptr || _uiIndex >= data->getMFShaderMaterials()->size())
        return;
    FrameBufferObject* own = nullptr;
    if(_bIsLastPass)
    {
        // Set explicitly because the passes before it changed the viewport to the size of their
        // own buffers.
        glViewport(env->getPixelLeft(), env->getPixelBottom(), env->getPixelWidth(), env->getPixelHeight());
    }
    else
    {
        if(_uiIndex >= data->getMFRenderTargets()->size() || data->getRenderTargets(_uiIndex) == nullptr)
            return;
        // The pass's own buffer holds only its picture: drawn from its origin, whatever
        // part of the window the viewport covers.
        own = data->getRenderTargets(_uiIndex);
        own->activate(env, GL_NONE);
        glViewport(0, 0, own->getWidth(), own->getHeight());
    }
    ChunkMaterial* material = data->getShaderMaterials(_uiIndex);
    env->activateState(material != nullptr ? material->getState(0) : nullptr, nullptr);
    drawUnitQuad();
    // The buffer is released before a later pass samples its texture, as OpenGL leaves reading a
    // texture that is being rendered into undefined.
    if(own != nullptr)
        own->deactivate(env);
}

// With factor 0.5 a viewport of 800 x 600 gives an output of 400 x 300, and a later pass that
// names this width is then sent 400. Called out of pass order, it would send the old size.
void PostprocessingStage::RenderPassData::resize(Int32 width, Int32 height, const RenderPassDataList& passes)
{
    if(!_bIsLastPass && _pTarget != nullptr)
    {
        const Int32 w = scaledSize(_vSize[0], width);
        const Int32 h = scaledSize(_vSize[1], height);
        // Texture and frame buffer take the same w and h; a buffer size that differs from its
        // attachment would no longer describe the picture.
        resizeRenderTexture(_pOutputTex, GL_RGB, w, h, GL_FLOAT);
        _pTarget->setSize(UInt16(w), UInt16(h));
    }
    // Gives null for an index past the list, an empty entry or a pass without output; the uniform
    // then keeps its last value.
    auto outputOf = [&passes](UInt32 k) -> const Image* {
        return k < passes.size() && passes[k] != nullptr && passes[k]->getOutputTexture() != nullptr
                   ? passes[k]->getOutputTexture()->getImage()
                   : nullptr;
    };
    for(UInt32 k : _vWidthPasses)
        if(const Image* output = outputOf(k))
            _pShader->updateUniformVariable(passes[k]->getWidthUniformName().c_str(), Real32(output->getWidth()));
    for(UInt32 k : _vHeightPasses)
        if(const Image* output = outputOf(k))
            _pShader->updateUniformVariable(passes[k]->getHeightUniformName().c_str(), Real32(output->getHeight()));
}

// For the last pass the size is that of the scene target given to the constructor. If that was
// null, the size uniforms keep their values while the camera ones are still updated.
void PostprocessingStage::RenderPassData::updateUniforms(RenderAction* action)
{
    if(_pTarget != nullptr)
    {
        if(_bUsesFBOWidth)
            _pShader->updateUniformVariable(ShaderFBOWidthName.c_str(), Real32(_pTarget->getWidth()));
        if(_bUsesFBOHeight)
            _pShader->updateUniformVariable(ShaderFBOHeightName.c_str(), Real32(_pTarget->getHeight()));
    }
    Camera* camera = action != nullptr ? action->getCamera() : nullptr;
    if(camera == nullptr)
        return;
    if(_bUsesCameraNear)
        setViewVariableOf(_pShader.get(), ShaderCameraNearName.c_str(), camera->getNear());
    if(_bUsesCameraFar)
        setViewVariableOf(_pShader.get(), ShaderCameraFarName.c_str(), camera->getFar());
}

} // namespace OSG
