// A stage that renders its subtree into a frame buffer with a colour and a depth texture
// and then runs a chain of full-viewport shader passes over the picture: every pass but
// the last renders into a buffer of its own, sized by its factors of the viewport; the
// last draws into the viewport. A pass reads what its programs name (the scene textures,
// earlier passes' outputs and sizes, frame-buffer size, camera near and far).
#pragma once

#include "OSGAction.h"
#include "OSGPostprocessingStageBase.h"
#include "OSGPostprocessingStageData.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureObjChunk.h"

#include <memory>
#include <string>
#include <vector>

namespace OSG
{

class DrawEnv;
class RenderAction;

class OSG_STAGESMITH_DLLMAPPING PostprocessingStage : public PostprocessingStageBase
{
  public:
    typedef PostprocessingStageBase Inherited;

    class RenderPassData;
    typedef std::shared_ptr<RenderPassData> RenderPassDataPtr;
    typedef std::vector<RenderPassDataPtr>  RenderPassDataList;

    // Names a pass's programs use for what the stage hands them.
    static const std::string ShaderSceneColorTexName;  // int: unit of the scene colour
    static const std::string ShaderSceneDepthTexName;  // int: unit of the scene depth
    static const std::string ShaderFBOWidthName;       // float: width of the pass's frame buffer
    static const std::string ShaderFBOHeightName;      // float: its height
    static const std::string ShaderCameraNearName;     // float: the camera's near distance
    static const std::string ShaderCameraFarName;      // float: its far distance
    static const std::string PrePassXName;             // "PostPass" + index of an earlier pass +
    static const std::string PostPassXColorTexName;    //   "ColorTex": int, unit of its output
    static const std::string PostPassXColorWidthName;  //   "Width": float, its output's width
    static const std::string PostPassXColorHeightName; //   "Height": float, its output's height

    static UInt32 _uiFramebuffer_object_extension;
    static UInt32 _extDepthTexture;
    static UInt32 _uiFuncDrawBuffers;

    // ---- the chain of passes; a change takes effect at the next frame after a commit.
    void addPass(const std::string& vertexProgram, const std::string& fragmentProgram, Vec2f size);
    // At `index` (at most the number of passes; past it the call is refused with a warning).
    void insertPass(UInt32 index, const std::string& vertexProgram, const std::string& fragmentProgram, Vec2f size);
    // An index at or past the number of passes is refused with a warning.
    void erasePass(UInt32 index);
    void clearPasses();
    // The passes the lists describe (the shortest of the three lists, should they differ).
    UInt32 getNumPasses() const;
    // The passes built: getNumPasses(), at most FieldBounds::MaxPassesPerStage (warned once
    // when there are more).
    UInt32 getNumBuiltPasses() const;
    // The factors of pass `index`, each kept to 0..FieldBounds::MaxTargetScale (warned once).
    Vec2f getBoundedPassSize(UInt32 index) const;
    // The program of built pass `index`, for further uniforms; null before the stage was
    // built or for an index past the built passes.
    SimpleSHLChunk* getPassShader(UInt32 index) const;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class PostprocessingStageBase;

    PostprocessingStage();
    PostprocessingStage(const PostprocessingStage& source);
    ~PostprocessingStage() override;

    static void initMethod(InitPhase ePhase);

    // The passes of one frame, charged to the frame budget before the stage is entered.
    UInt32 getFramePasses(const RenderActionBase* action) const override;

    // Renders the subtree into the scene frame buffer (building the stage first when it
    // has none) and drops the post-processing callback; returns Skip. A non-render action
    // gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

    // Builds the stage for a viewport of width x height and keeps its stage data in the
    // action.
    void initData(RenderAction* action, Int32 width, Int32 height);
    // The scene frame buffer (the stage's new render target), its textures and the passes
    // with at most `maxUnits` textures each; null when the stage data cannot be created.
    PostprocessingStageDataTransitPtr setupStageData(Int32 width, Int32 height, UInt32 maxUnits);
    // The scene buffer and every pass for a viewport of width x height.
    void resizeStageData(PostprocessingStageData* data, Int32 width, Int32 height);
    // The callback of the post-processing partition: the passes in order.
    void postProcess(DrawEnv* env);

  private:
    // How many texture units a pass may bind in the action's context.
    static UInt32 textureUnitLimit(RenderAction* action);

    RenderPassDataList      _vRenderPassData;
    TextureObjChunkUnrecPtr _pSceneColorTex;
    TextureObjChunkUnrecPtr _pSceneDepthTex;
};

} // namespace OSG
