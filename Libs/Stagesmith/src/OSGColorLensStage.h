// A stage that renders its subtree into a G-buffer of named render targets (view-space
// position, depth and normal, colour, and user-defined ones), all written in one pass by
// an override program that learns each target's output from "#define <SLOT> <index>"
// lines; it can also show every target in a tile of the viewport. It keeps one G-buffer,
// sized to the viewport being rendered (or to one tile of it).
#pragma once

#include "OSGAction.h"
#include "OSGChunkMaterial.h"
#include "OSGColorLensStageBase.h"
#include "OSGDepthClearBackground.h"
#include "OSGGBufferTiles.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <string>
#include <vector>

namespace OSG
{

class Background;
class Camera;
class DrawEnv;
class RenderAction;
class RenderPartition;
class Viewarea;
class Window;

class OSG_STAGESMITH_DLLMAPPING ColorLensStage : public ColorLensStageBase
{
  public:
    typedef ColorLensStageBase Inherited;

    // One target of the G-buffer: its texture format, its slot (0 to 3 for the standard
    // targets, 4 + index for user-defined ones, -1 for none), the define through which
    // the program addresses it, and, once the G-buffer has built it, its texture and the
    // material that shows it in a tile.
    struct OSG_STAGESMITH_DLLMAPPING RenderTarget
    {
        // The invalid target.
        RenderTarget();

        // "VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL" or "COLOR" (four
        // 32-bit float channels), or "USER_DEFINED" with the format named by `formatName`
        // (a GL constant's name) and slot 4 + `index`. Any other name, and a negative
        // index, give the invalid target.
        static RenderTarget create(const std::string& name, const std::string& formatName, int index);

        bool               isValid() const { return slot != -1; }
        const std::string& getDefine() const { return define; }
        // Targets are the same when their slots are.
        bool operator==(const RenderTarget& other) const { return slot == other.slot; }

        GLenum                format;
        int                   slot;
        std::string           define;
        TextureObjChunkRecPtr texture;
        ChunkMaterialRecPtr   material;

      private:
        RenderTarget(int slot, GLenum format, const std::string& define);
    };

    // Appends the target and its format; false (nothing changes) for the invalid target
    // and for a slot that is listed already.
    bool addRenderTarget(const RenderTarget& target);
    // Removes the first target with that define and its format; false when none has it.
    bool removeRenderTargetByDefine(const std::string& define);
    // The texture of the first target with that define (null before the G-buffer built it,
    // or when none has it).
    TextureObjChunk* getTextureByDefine(const std::string& define) const;
    int              getUserDefinedRenderTargetCount() const { return _userDefinedCount; }

    // Makes the G-buffer and sizes it for a 1 x 1 viewport.
    void init();

    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class ColorLensStageBase;

    ColorLensStage();
    // A copy starts without targets and without G-buffer resources of its own.
    ColorLensStage(const ColorLensStage& source);
    ~ColorLensStage() override;

    // A new, empty G-buffer (depth only), after the programs and the presentation's
    // resources.
    void createStageData();
    // Brings the G-buffer in line with the viewport of `partition` (1 x 1 without one) and
    // with the changes reported since the last update: size, targets, defines, program.
    void                    updateStageData(RenderPartition* partition);
    TextureBufferTransitPtr createRenderTarget(UInt32 index, int width, int height);
    void                    updateRenderTarget(TextureBuffer* buffer, UInt32 index, int width, int height);
    // The default program when shaderProgram changed to none (with a warning when there
    // are user-defined targets, which it cannot write).
    void        updateGBufferShader();
    static bool mapInternalFormatToFormatType(int internalFormat, GLenum& pixelFormat, GLenum& dataType);

    void scheduleGBufferPass(RenderAction* action);
    void schedulePresentationPass(RenderAction* action);
    void setupGBufferPartition(RenderPartition* partition, RenderAction* action);
    void setupPartition(RenderPartition* partition, Window* window, Viewarea* viewarea, FrameBufferObject* target,
                        Camera* camera, Background* background);
    Action::ResultE presentGBuffers(DrawEnv* env);

  private:
    // The default program, the copy shader and the presentation background, each made
    // once, also when the G-buffer was given from outside.
    void createProgramResources();
    // The number of targets the G-buffer has: the listed targets that have a format,
    // at most what the context can draw into at once.
    UInt32 usableTargetCount(Window* window);

    std::vector<RenderTarget>        _renderTargets;
    ShaderProgramChunkRecPtr         _defaultShaderProgram;
    ShaderProgramRecPtr              _defaultVertexShader;
    ShaderProgramRecPtr              _defaultFragmentShader;
    ShaderProgramVariableChunkRecPtr _gBufferVariables;
    SimpleSHLChunkRecPtr             _copyShader;
    int                              _userDefinedCount;
    GBufferGrid                      _grid;
    int                              _viewportWidth;
    int                              _viewportHeight;
    DepthClearBackgroundRecPtr       _presentationBackground;
};

} // namespace OSG
