// A stage that shows its subtree in false colours: it renders the subtree into a G-buffer
// (position, normal and one chosen vertex attribute per pixel), maps one component of
// that attribute through a one-dimensional colour map into a scene image, and draws the
// image into its render target or the window, copying the G-buffer's depth along so that
// later passes depth-test against the scene. What it builds per viewport lives in that
// viewport's ColorMappingStageData. A colour-mapping program the window refused for good makes
// it draw its subtree as a plain group.
#pragma once

#include "OSGAction.h"
#include "OSGColorMappingStageBase.h"
#include "OSGColorMappingStageData.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGSolidBackground.h"
#include "OSGStagesmithDef.h"

#include <string>

namespace OSG
{

class DrawEnv;
class RenderAction;

class OSG_STAGESMITH_DLLMAPPING ColorMappingStage : public ColorMappingStageBase
{
  public:
    typedef ColorMappingStageBase Inherited;

    // Window extension and function ids, registered in the post-factory init phase.
    static UInt32 _uiFramebufferObjectExt;
    static UInt32 _uiFramebufferBlitExt;
    static UInt32 _uiFuncDrawBuffers;
    static UInt32 _uiFuncBindFramebuffer;
    static UInt32 _uiFuncBlitFramebuffer;

    // The passes of one frame, charged to the frame budget before the stage is entered.
    UInt32 getFramePasses(const RenderActionBase* action) const override;

    // Schedules the G-buffer, colour-mapping and final passes (each behind its switch)
    // for the viewport being rendered and returns Skip; a non-render action gets
    // Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

    // Builds the viewport's stage data unless the action already holds it; the data
    // records the size it was built at (the render target's, when the stage has one).
    void initData(RenderAction* action, Int32 width, Int32 height);
    // Builds the viewport's stage data, or resizes it when the size (the render
    // target's, when the stage has one) differs from the one it was built for.
    void updateData(RenderAction* action, Int32 width, Int32 height);

    // Draw callbacks: the colour-mapping pass, the final pass (with the depth copy), and
    // an eye-dome lighting pass that no pass schedules.
    void postProcess(DrawEnv* env);
    void drawFullscreenFBO(DrawEnv* env);
    void drawEyeDomLightning(DrawEnv* env);

    // The program every object of the subtree is drawn with in the G-buffer pass (null
    // until the first stage data is built). Every viewport shares it: it depends only on
    // the stage's fields.
    ShaderProgramChunk* getGBufferProgram() const { return _gBufferProgram; }

    // What the G-buffer program's defines name for an attribute or component choice;
    // `known` tells whether the choice is one of the supported names (otherwise the
    // answer is the fallback, "pos" or "z").
    static const Char8* attributeDefine(const std::string& attribute, bool& known);
    static const Char8* componentDefine(const std::string& component, bool& known);

    // Programs are rebuilt only when a field that shapes them changed (the shader folder,
    // the attribute or the component); other changes reach each viewport's stage data at
    // its next traversal.
    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class ColorMappingStageBase;

    ColorMappingStage();
    ColorMappingStage(const ColorMappingStage& source);
    ~ColorMappingStage() override;

    // The frame buffers, textures and materials of one viewport, at the render target's
    // size when the stage has one, else at width x height; null when the container
    // cannot be created.
    ColorMappingStageDataTransitPtr setupStageData(Int32 width, Int32 height);
    void                            resizeStageData(ColorMappingStageData* data, Int32 width, Int32 height);
    // The read-back flags of the data's targets follow enableReadBack.
    void applyEnableReadBack(ColorMappingStageData* data);
    // A new G-buffer program from the shader folder, with the defines of the chosen
    // attribute and component (a warning for each fallback).
    void rebuildGBufferShader();
    // New fragment shaders of the colour-mapping and final programs from the shader folder.
    void rebuildColorMappingShader();
    // The data's programs, uniforms, blending, colour map and read-back flags follow the
    // fields, the blending also whether the picture goes over a target that keeps what earlier
    // drawing left (`overTarget`); only what differs is touched.
    void syncStageData(ColorMappingStageData* data, bool overTarget);

  private:
    // A white unit quad drawn with one of the viewport data's materials, into the data's
    // scene target or the partition's rectangle; nothing without data or material.
    void drawDataMaterialPass(DrawEnv* env, ChunkMaterial* (ColorMappingStageDataBase::*material)() const,
                              bool intoSceneTarget, bool keepDepthMask);

    ShaderProgramChunkRecPtr _gBufferProgram;
    // Fragment shaders shared by every viewport's colour-mapping and final programs.
    ShaderProgramRecPtr _colorMappingShader;
    ShaderProgramRecPtr _composeShader;
    // The clears of the colour-mapped picture (transparent) and, over a target that keeps what
    // earlier drawing left, of the G-buffer (black, alpha 1).
    SolidBackgroundRecPtr _gBufferClear;
    SolidBackgroundRecPtr _transparentClear;
};

} // namespace OSG
