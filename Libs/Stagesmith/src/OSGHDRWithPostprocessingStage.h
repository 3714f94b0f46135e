// A stage that renders its subtree into a floating-point scene buffer and, a second time,
// into a G-buffer of positions and normals, then shrinks and blurs the scene and tone-maps
// scene and blur together (with screen-space ambient occlusion when switched on) into its
// render target or the window, and copies the scene's depth there. A tone-mapping program the
// window refused for good makes it draw its subtree as a plain group.
#pragma once

#include "OSGAction.h"
#include "OSGHDRWithPostprocessingStageBase.h"
#include "OSGHDRWithPostprocessingStageData.h"
#include "OSGShaderProgramChunk.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSolidBackground.h"
#include "OSGStagesmithDef.h"

#include <string>

namespace OSG
{

class BlendChunk;

class DrawEnv;
class RenderAction;

class OSG_STAGESMITH_DLLMAPPING HDRWithPostprocessingStage : public HDRWithPostprocessingStageBase
{
  public:
    typedef HDRWithPostprocessingStageBase Inherited;

    // The passes of one frame, charged to the frame budget before the stage is entered.
    UInt32 getFramePasses(const RenderActionBase* action) const override;

    // The scene and G-buffer partitions and the post-processing partition; returns Skip. A
    // non-render action gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

    // Builds the action's stage data for a viewport of width x height pixels unless it has
    // one.
    void initData(RenderAction* action, Int32 width, Int32 height);
    // Builds the stage data, or brings it to the viewport's size and the fields: buffers and
    // blur programs follow a change of size or blur width, the tone-mapping program a change
    // of the fields it is built from, and the uniforms and blending are refreshed.
    void updateData(RenderAction* action, Int32 width, Int32 height);

    // The draw callback of the post-processing partition: shrink, blur, tone mapping and
    // the depth copy.
    void postProcess(DrawEnv* env);

    // The defines the tone-mapping program is built with for the current fields.
    std::string getTonemapDefines() const;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class HDRWithPostprocessingStageBase;

    HDRWithPostprocessingStage();
    HDRWithPostprocessingStage(const HDRWithPostprocessingStage& source);
    ~HDRWithPostprocessingStage() override;

    // A new stage data with its frame buffers, materials and programs for a viewport of
    // width x height (the render target's size when the stage has one); null when it cannot
    // be created.
    HDRWithPostprocessingStageDataTransitPtr setupStageData(Int32 width, Int32 height);
    // Sizes the buffers for a viewport of width x height (or the render target) and makes
    // the blur programs for them; nothing when size and blur width are as built.
    void resizeStageData(HDRWithPostprocessingStageData* data, Int32 width, Int32 height);
    // Builds the stage's current tone-mapping program anew from "hdrStageFP.glsl".
    void rebuildTonemapShader();

    static UInt32 _uiFramebufferObjectExt;
    static UInt32 _uiFramebufferBlitExt;
    static UInt32 _uiFuncDrawBuffers;
    static UInt32 _uiFuncBindFramebuffer;
    static UInt32 _uiFuncBlitFramebuffer;
    static UInt32 _uiARBMultiTextureExt;
    static UInt32 _uiFuncActiveTexture;

    // The G-buffer programs and the tone-mapping program of the stage data built last.
    ShaderProgramChunkUnrecPtr _pGBufferProgramChunk;
    SimpleSHLChunkUnrecPtr     _pTonemapShader;
    // Clears the scene and the G-buffer to transparent black where the viewport's background
    // keeps what the target holds: only what the subtree draws covers the target then.
    SolidBackgroundRecPtr _pSceneBackground;

  private:
    // blurWidth kept to 0..64 texels (warned once when outside).
    Real32 boundedBlurWidth() const;

    void rebuildTonemapShader(SimpleSHLChunk* shader);
    // The tone-mapping pass's blending as combineBlend asks, and over a target that keeps what
    // earlier drawing left when `overTarget`.
    void setTonemapBlending(BlendChunk* blend, bool overTarget) const;
    // The tone-mapping program's samplers and the uniforms the fields give.
    void setTonemapUniforms(SimpleSHLChunk* shader) const;
    // The tone-mapping program of `data` (the first program chunk of its material).
    static SimpleSHLChunk* tonemapShaderOf(const HDRWithPostprocessingStageData* data);
    void                   setupScenePartition(RenderAction* action, FrameBufferObject* target, bool gBuffer);
};

} // namespace OSG
