// Screen-space point-cloud splatting: the stage projects the points below it into
// frame-buffer textures of the viewport's size and runs a fixed chain of GPU passes over
// them (neighbourhood radius estimation and refinement, covariance per point, elliptical
// splats drawn into depth, blended and normalised), composited into the target of the
// enclosing partition. Each pass is one render partition; the programs are read from the
// folder `shaderPath`. Without a camera, with programs that cannot be built, or once the window
// refused one of them for good, the stage lets its children draw as they are (plain points).
#pragma once

#include "OSGAction.h"
#include "OSGAutoSplatsStageBase.h"
#include "OSGAutoSplatsStageData.h"
#include "OSGGL.h"
#include "OSGSolidBackground.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class DrawEnv;
class FrameBufferObject;
class RenderAction;
class RenderPartition;
class SimpleSHLChunk;

class OSG_STAGESMITH_DLLMAPPING AutoSplatsStage : public AutoSplatsStageBase
{
  public:
    typedef AutoSplatsStageBase Inherited;

    static void initMethod(InitPhase ePhase);

    // The bounds of the fields that size the frame's work (each warned once when outside).
    static constexpr Int32 MaxIterations = 16;
    static constexpr Int32 MaxBinSize    = 256;

    // The program set in use: `cameraType` kept to 0 or 1. The histogram bin size in use:
    // `binSize` kept to 1..MaxBinSize. The splatting iterations: `maxIterations` kept to
    // 0..MaxIterations.
    UInt32 getEffectiveCameraType() const;
    Int32  getEffectiveBinSize() const;
    Int32  getEffectiveMaxIterations() const;

    // Registered ids of the extensions and functions the stage asks the window for.
    static UInt32 _uiFramebufferObjectExt;
    static UInt32 _uiFramebufferBlitExt;
    static UInt32 _uiDrawBuffersExt;
    static UInt32 _uiShaderObjectsExt;
    static UInt32 _uiFuncBindFramebuffer;
    static UInt32 _uiFuncBlitFramebuffer;
    static UInt32 _uiFuncDrawBuffers;
    static UInt32 _uiFuncGetUniformLocation;
    static UInt32 _uiFuncUniform1i;

    // The passes of one frame, charged to the frame budget before the stage is entered.
    UInt32 getFramePasses(const RenderActionBase* action) const override;

    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class AutoSplatsStageBase;

    AutoSplatsStage();
    AutoSplatsStage(const AutoSplatsStage& source);
    ~AutoSplatsStage() override;

    void                          initGLFuncPtrs(RenderAction* action);
    AutoSplatsStageDataTransitPtr createStageData();
    void                          updateStageData(AutoSplatsStageData* data, Int32 width, Int32 height);

    // One partition per pass, scheduled in the frame's order.
    void schedulePointProjectionPartition(RenderAction* action);
    void setupPointProjectionPartition(RenderPartition* partition, RenderAction* action, AutoSplatsStageData* data);
    void scheduleHistogramBinningPartition(RenderAction* action);
    void scheduleInitialRadiusEstimationPartition(RenderAction* action);
    void scheduleDistributionPartition(RenderAction* action);
    void scheduleGatheringPartition(RenderAction* action);
    void scheduleFinalDistributionPartition(RenderAction* action);
    void scheduleCovarianceAccumulationPartition(RenderAction* action);
    void scheduleEigenDecompositionPartition(RenderAction* action);
    void scheduleVisibilityPartition(RenderAction* action);
    void scheduleFinalPointCullingPartition(RenderAction* action);
    void scheduleCopyActivePointSetPartition(RenderAction* action);
    void scheduleAttributePartition(RenderAction* action);
    void scheduleNormalizationPartition(RenderAction* action);
    void scheduleCompositingPartition(RenderAction* action);

    // The draw callbacks of passes 1 to 13.
    void histogramBinning(DrawEnv* env);
    void initialRadiusEstimation(DrawEnv* env);
    void distribution(DrawEnv* env);
    void gathering(DrawEnv* env);
    void finalDistribution(DrawEnv* env);
    void covarianceAccumulation(DrawEnv* env);
    void eigenDecomposition(DrawEnv* env);
    void visibility(DrawEnv* env);
    void finalPointCulling(DrawEnv* env);
    void copyActivePointSet(DrawEnv* env);
    void attribute(DrawEnv* env);
    void normalization(DrawEnv* env);
    void composite(DrawEnv* env);

    void setDrawBuffers(Window* win, UInt32 b0, UInt32 b1, UInt32 b2, UInt32 b3, UInt32 b4, UInt32 b5, UInt32 b6,
                        UInt32 b7);
    void setUniform1i(Window* win, UInt32 program, const Char8* name, Int32 value);

  private:
    typedef void (AutoSplatsStage::*DrawCallback)(DrawEnv*);

    void scheduleSplatSequence(RenderAction* action);
    // Pushes the simple-callback partition of pass `pass` and returns its program.
    SimpleSHLChunk* beginCallbackPass(RenderAction* action, UInt32 pass);
    // Drops the pass's draw callback into the active partition and pops it.
    void endCallbackPass(RenderAction* action, DrawCallback callback);

    // Draw-callback steps: the stage data of the drawn viewport; the pass's frame buffer
    // with its draw buffers bound (null for the enclosing target); the material's state;
    // the pass's primitives; the state and the frame buffer released.
    AutoSplatsStageData* dataOf(DrawEnv* env) const;
    FrameBufferObject*   bindPassTarget(DrawEnv* env, AutoSplatsStageData* data, UInt32 pass);
    void                 activatePassState(DrawEnv* env, AutoSplatsStageData* data, UInt32 pass);
    void                 drawPassPrimitives(AutoSplatsStageData* data, UInt32 pass);
    void                 finishPass(DrawEnv* env, FrameBufferObject* fbo);
    // The common callback: bind, state, clear, draw, release.
    void drawPass(DrawEnv* env, UInt32 pass, GLbitfield clearMask = GL_COLOR_BUFFER_BIT);

    // Whether the programs of the camera type in use compile and link; checked once per
    // stage data, a failure logged once.
    bool programsUsable(RenderAction* action, AutoSplatsStageData* data);

    SolidBackgroundRecPtr _projectionBackground;
    UInt32                _cameraSet      = 0;
    bool                  _warnedNoCamera = false;
};

} // namespace OSG
