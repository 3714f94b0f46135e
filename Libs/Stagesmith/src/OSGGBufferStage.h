// A stage that renders its subtree into a G-buffer: one frame-buffer object with one
// rectangle texture per render target, all written in one pass by a program that
// overrides the subtree's materials and learns each target's colour attachment from
// "#define <SLOT> <index>" lines. It can read every target back into its texture's image
// and, unless useOwnPostProcessingStage, shows the targets side by side as tiles in the
// viewport. The stage keeps one G-buffer, sized to the viewport being rendered.
#pragma once

#include "OSGAction.h"
#include "OSGDepthClearBackground.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferStageBase.h"
#include "OSGGBufferStageRenderTarget.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"

#include <string>

namespace OSG
{

class DrawEnv;
class RenderAction;
class RenderPartition;
class Viewarea;
class Window;

class OSG_STAGESMITH_DLLMAPPING GBufferStage : public GBufferStageBase
{
  public:
    typedef GBufferStageBase Inherited;

    using Inherited::getRenderTargets;

    // Adds the target GBufferStageRenderTarget::create(name, format, index) makes, with
    // its format in pixelFormats. False, changing nothing, for a target of a kind the
    // stage has already and for a name that gives no target (with a warning).
    bool addRenderTarget(const std::string& name, const std::string& format, Int32 index);
    // Removes the first target with that define (the whole string) and its format; false
    // when no target has it.
    bool removeRenderTargetByDefine(const std::string& define);
    // The texture of the first target with that define; null when there is none or the
    // stage was not rendered since the target was added.
    TextureObjChunk*                          getTextureByDefine(const std::string& define) const;
    const MFUnrecGBufferStageRenderTargetPtr& getRenderTargets() const { return *getMFRenderTargets(); }
    // User-defined targets added and not removed.
    Int32 getUserDefinedRenderTargetCount() const { return _userDefinedCount; }

    // Builds the G-buffer and sizes it for a viewport of 1 x 1 pixels.
    void init();
    // The default program: path + "GBufferStage_DefaultVS.glsl" and
    // path + "GBufferStage_DefaultFS.glsl" (the path ends with a separator).
    void initDefaultShaderProgramWithPath(const std::string& path);

    // Fills the G-buffer for the viewport being rendered (and shows it when asked) and
    // returns Skip; without targets the subtree is rendered as under a group (Continue).
    // A non-render action gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class GBufferStageBase;

    GBufferStage();
    GBufferStage(const GBufferStage& source);
    ~GBufferStage() override;

    // The G-buffer (a depth render buffer, no colour attachment yet), the shared chunks
    // and the presentation background.
    void createStageData();
    // Follows the viewport size (1 x 1 without a partition), the targets and the program.
    void                    updateStageData(RenderPartition* partition);
    TextureBufferTransitPtr createRenderTarget(UInt32 index, Int32 width, Int32 height, bool readBack);
    void updateRenderTarget(TextureBuffer* buffer, UInt32 index, Int32 width, Int32 height, bool readBack);
    bool mapInternalFormatToFormatType(Int32 internalFormat, GLenum& format, GLenum& type);
    // Puts the default program in place when there is none.
    void updateGBufferShader();

    void scheduleGBufferPass(RenderAction* action);
    void setupGBufferPartition(RenderPartition* partition, RenderAction* action);
    void setupPartition(RenderPartition* partition, Window* window, Viewarea* viewport, FrameBufferObject* target,
                        Camera* camera, Background* background);
    void schedulePresentationPass(RenderAction* action);
    Action::ResultE presentGBuffers(DrawEnv* env);

  private:
    // The targets the G-buffer holds: as many as both lists have, at most as many as the
    // context can write at once.
    UInt32 usableTargetCount(Window* window);

    FrameBufferObjectUnrecPtr        _frameBufferObject;
    ShaderProgramVariableChunkRecPtr _variablesChunk;
    SimpleSHLChunkRecPtr             _presentationShader;
    Int32                            _userDefinedCount = 0;
    Int32                            _gridColumns      = 0;
    Int32                            _gridRows         = 0;
    Int32                            _tileWidth        = 0;
    Int32                            _tileHeight       = 0;
    Int32                            _clientWidth      = 0;
    Int32                            _clientHeight     = 0;
    DepthClearBackgroundUnrecPtr     _depthClearBackground;
    // The number of targets in the G-buffer since its last rebuild.
    UInt32 _builtTargets = 0;
};

} // namespace OSG
