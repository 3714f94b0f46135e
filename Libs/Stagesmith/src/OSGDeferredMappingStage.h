// A stage that shades its subtree deferred: it renders the subtree into a G-buffer (one
// rectangle texture per entry of pixelFormats and pixelTypes, optionally under
// gBufferProgram), then draws a full-screen pass with ambientProgram and one additive pass
// per light that is on with its light program, each reading the G-buffer textures
// (target t on texture unit t) and the light as OpenGL light 0 in the eye space of the
// camera. What it builds for a viewport lives in that viewport's DeferredMappingStageData.
// The shading passes draw into the stage data's shadingTarget, without one where the scene
// around the stage is drawn: the window at a viewport's root, an enclosing stage's buffer.
// Their quads take no part in depth; the G-buffer's depth follows them into the target, so that
// the scene drawn around the stage meets its objects where they lie. A program of its passes
// that the window refused for good makes the stage draw its children as a plain group.
#pragma once

#include "OSGAction.h"
#include "OSGDeferredMappingStageBase.h"
#include "OSGDeferredMappingStageData.h"
#include "OSGStagePassPrograms.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"

#include <vector>

namespace OSG
{

class DMLightChunk;
class DrawEnv;
class Light;
class RenderAction;
class RenderPartition;

class OSG_STAGESMITH_DLLMAPPING DeferredMappingStage : public DeferredMappingStageBase
{
  public:
    typedef DeferredMappingStageBase Inherited;

    // The passes of one frame, charged to the frame budget before the stage is entered.
    UInt32 getFramePasses(const RenderActionBase* action) const override;

    // Schedules the G-buffer and shading passes of the viewport being rendered and
    // returns Skip; a non-render action gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class DeferredMappingStageBase;

    DeferredMappingStage();
    DeferredMappingStage(const DeferredMappingStage& source);
    ~DeferredMappingStage() override;

    // The G-buffer (depth render buffer, no colour attachment yet), its black background
    // and the additive blend chunk.
    DeferredMappingStageDataTransitPtr createStageData();
    // Sizes the G-buffer after `target` (the parent partition's rectangle without one),
    // builds its targets after the formats, and the states, programs and light chunks
    // of the shading passes after the programs and lights, as far as they changed since
    // `data` was last updated.
    void updateStageData(DeferredMappingStageData* data, FrameBufferObject* target, RenderPartition* parentPartition);
    TextureBufferTransitPtr createGBuffer(UInt32 index, Int32 width, Int32 height);
    void                    updateGBuffer(TextureBuffer* buffer, UInt32 index, Int32 width, Int32 height);
    // Copies the light's colours, beacon, position or direction, attenuation and spot
    // parameters; false (with a warning) for a light of another type than directional,
    // point or spot.
    bool updateLightChunk(DMLightChunk* chunk, Light* light);
    // Appends the source's vertex shaders, then its fragment shaders (shared, not copied).
    void copyProgramChunk(ShaderProgramChunk* target, ShaderProgramChunk* source);

    void scheduleGBufferPass(RenderAction* action);
    void setupGBufferPartition(RenderPartition* partition, RenderAction* action, DeferredMappingStageData* data);
    void scheduleShadingPass(RenderAction* action);
    void setupShadingPartition(RenderPartition* partition, RenderAction* action, DeferredMappingStageData* data);
    Action::ResultE executeShadingPass(DrawEnv* env);
    // Where the G-buffer's pixels lie in the target of the partition `parent` (its origin, in the
    // target's pixels): the shading programs' "vpOffset".
    Vec2f gBufferOrigin(RenderPartition* parent) const;
    // Writes the G-buffer's depth into the shading partition's target over its rectangle, where
    // it is nearer than what the target holds (OSGDeferredMappingStageDepth.cpp).
    void copyGBufferDepth(DrawEnv* env, const Vec2f& origin);

  private:
    // The stage's camera, else the action's.
    Camera* passCamera(RenderAction* action) const;
    // Whether shading pass i (0 ambient, i >= 1 light i - 1) can be drawn: a light pass
    // needs a light of a known type and a program with a fragment shader.
    bool isPassUsable(DeferredMappingStageData* data, UInt32 i) const;
    // Warns about light passes that cannot be drawn (after a rebuild).
    void reportUnusablePasses(DeferredMappingStageData* data) const;
    // The programs of the passes the stage draws now (the G-buffer's, the ambient pass with a
    // program of its own, the passes of the lights that are on), for their refusal.
    std::vector<StagePassProgram> passPrograms(DeferredMappingStageData* data) const;

    // The stage data of every viewport that shows the stage, to pass changes on to.
    std::vector<DeferredMappingStageDataWeakPtr> _stageData;
    // Whether the shading partition being drawn left its passes out from one on, and whether it
    // drew one (whose objects then lie where the G-buffer's depth says).
    bool _passesLeftOut = false;
    bool _passesDrawn   = false;
};

} // namespace OSG
