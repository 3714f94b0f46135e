// One built pass of the post-processing stage: the program made from its two texts, the
// material binding the textures the programs name, and (unless it is the last pass) the
// frame buffer and texture it renders into. What a pass needs is found once, by searching
// its program texts for the names the stage publishes.
#pragma once

#include "OSGFrameBufferObject.h"
#include "OSGPostprocessingStage.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING PostprocessingStage::RenderPassData
{
  public:
    // Builds pass `index` for a viewport of width x height and appends its material (and,
    // unless `isLastPass`, its frame buffer) to `data`. `passes` holds the passes before
    // it; at most `maxUnits` textures are bound (the rest are refused with a warning).
    RenderPassData(const std::string& vertexProgram, const std::string& fragmentProgram, bool isLastPass, UInt32 index,
                   Int32 width, Int32 height, PostprocessingStageData* data, const Vec2f& size,
                   TextureObjChunk* sceneColorTex, TextureObjChunk* sceneDepthTex, const RenderPassDataList& passes,
                   FrameBufferObject* sceneTarget, UInt32 maxUnits);
    ~RenderPassData();

    RenderPassData(const RenderPassData&)            = delete;
    RenderPassData& operator=(const RenderPassData&) = delete;

    // Draws the pass's quad: into its own frame buffer from its origin, or (the last pass)
    // into the viewport.
    void draw(DrawEnv* env, PostprocessingStageData* data);
    // The output for a viewport of width x height, and the sizes of earlier outputs that
    // the programs read (the earlier passes are resized already).
    void resize(Int32 width, Int32 height, const RenderPassDataList& passes);
    // The frame-buffer size and camera uniforms the programs name; without a camera the
    // camera uniforms keep their values.
    void updateUniforms(RenderAction* action);

    std::string getColorTexUniformName() const;
    std::string getWidthUniformName() const;
    std::string getHeightUniformName() const;

    SimpleSHLChunk*    getShader() const { return _pShader; }
    TextureObjChunk*   getOutputTexture() const { return _pOutputTex; }
    FrameBufferObject* getTarget() const { return _pTarget; }
    bool               isLastPass() const { return _bIsLastPass; }

    // The output size for a viewport of width x height: the factors applied, truncated,
    // and at least one pixel each way.
    static Int32 scaledSize(Real32 factor, Int32 size);

  private:
    SimpleSHLChunkUnrecPtr    _pShader;
    FrameBufferObjectUnrecPtr _pTarget;
    TextureObjChunkRecPtr     _pOutputTex;
    bool                      _bIsLastPass;
    UInt32                    _uiIndex;
    Vec2f                     _vSize;
    std::vector<UInt32>       _vWidthPasses;
    std::vector<UInt32>       _vHeightPasses;
    bool                      _bUsesSceneColorTex;
    bool                      _bUsesSceneDepthTex;
    bool                      _bUsesFBOWidth;
    bool                      _bUsesFBOHeight;
    bool                      _bUsesCameraNear;
    bool                      _bUsesCameraFar;
};

} // namespace OSG
