// The container types of the stage library that the tests walk over: type name, parent
// name, whether the eight pointer field types exist, the type's own fields in id order
// with their first id, and the type's next free id.
#pragma once

#include <string>
#include <vector>

namespace StagesmithTest
{

// The numbers of a row depend on each other: nextId is firstId plus the count of own fields.
// ColorLensStage has 8 fields from id 9 on, so its next free id is 17; ForwardStage has none, so
// both numbers are 18. Adding a field to a type therefore changes its list and its nextId
// together.
struct TypeRow
{
    // Points at a string literal, so the row owns nothing here and the pointer holds for the whole
    // run.
    const char*              name;
    const char*              parent;
    // Does not follow from the field list: ColorMappingStage has many fields and no pointer field
    // types, while CamerasAttachment has one field and has them.
    bool                     pointerFields;
    // Spelling and order both count, since a name's place gives its id: "camera" is third in
    // ColorLensStage, which makes it 9 + 2 = 11. Some types capitalise their names, as
    // PostprocessingStage does.
    std::vector<std::string> fields;
    // Ids go on where the parent's stop, so rows with the same parent share this number: 9 below
    // Stage, 5 below StageData, 18 below SimpleStage.
    unsigned                 firstId;
    // Also the first id a type derived from this one would use for its own fields.
    unsigned                 nextId;
};

// Being inline, the function may be included by several test sources, and they all get the same
// table.
inline const std::vector<TypeRow>& stagesmithTypes()
{
    // Built at the first call and kept until the process ends, so tests may hold references to
    // rows.
    static const std::vector<TypeRow> rows = {
        {"CamerasAttachment", "Attachment", true, {"cameras"}, 5, 6},
        {"FilenameAttachment", "Attachment", true, {"filename"}, 5, 6},
        {"ForwardStage", "SimpleStage", false, {}, 18, 18},
        {"TestingStage", "Stage", false, {"foregrounds"}, 9, 10},
        {"DMLightChunk", "LightChunk", true, {"effectiveRange"}, 17, 18},
        {"InvariantTransform", "Group", true, {"relativeToScreenSize"}, 4, 5},
        {"LastVisibleTimeTrackingGroup", "Group", true, {"timeStamp"}, 4, 5},
        {"BlendSeparateChunk", "BlendChunk", true, {"alphaEquation"}, 14, 15},
        {"ColorMappingStage",
         "Stage",
         false,
         {"bufferFormat",
          "combineBlend",
          "shaderPath",
          "colorMappingIgnoreValue",
          "colorMappingMin",
          "colorMappingBanding",
          "colorMappingNumBands",
          "invColorMappingSpan",
          "colorMapTexture",
          "updateGBuffer",
          "doColorMappingPass",
          "doFinalRenderPass",
          "positionsGBufferTexture",
          "normalsGBufferTexture",
          "colorMappedAttributeGBufferTexture",
          "sceneTexture",
          "sceneRenderTarget",
          "enableReadBack",
          "colorMappedAttribute",
          "colorMappedComponent",
          "alwaysUpdatedDefaultFramebuffer",
          "useExternalRenderTargetResolution"},
         9,
         31},
        {"ColorMappingStageData",
         "StageData",
         false,
         {"colorMappingMaterial", "sceneComposeMaterial", "eyeDomLightningMaterial", "width", "height",
          "gBufferRenderTarget", "gBufferMaterial", "gBufferShader"},
         5,
         13},
        {"ColorLensStage",
         "Stage",
         true,
         {"gBuffer", "background", "camera", "pixelFormats", "scale", "shaderProgram", "defaultShaderProgramPath",
          "useOwnPostProcessingStage"},
         9,
         17},
        {"ColorLensStageData", "StageData", false, {}, 5, 5},
        {"GBufferStageRenderTarget",
         "FieldContainer",
         true,
         {"pixelformat", "renderTargetType", "define", "readBack"},
         2,
         6},
        {"GBufferStage",
         "Stage",
         true,
         {"renderTargets", "background", "camera", "pixelFormats", "shaderProgram", "useOwnPostProcessingStage",
          "readBack", "numUserDefined", "defaultShaderProgram"},
         9,
         18},
        {"HDRWithPostprocessingStage",
         "Stage",
         false,
         {"exposure", "blurWidth", "blurAmount", "effectAmount", "gamma", "bufferFormat", "combineBlend", "shaderPath",
          "ambientOcclusion", "ambientOcclusionRadius", "absColor", "alwaysUpdatedDefaultFramebuffer",
          "useExternalRenderTargetResolution"},
         9,
         22},
        {"HDRWithPostprocessingStageData",
         "StageData",
         false,
         {"toneMappingMaterial", "blurRenderTarget", "blurMaterial", "hBlurShader", "vBlurShader", "width", "height",
          "shrinkRenderTarget", "shrinkMaterial", "gBufferRenderTarget", "gBufferMaterial", "gBufferShader",
          "sceneRenderTarget"},
         5,
         18},
        {"PostprocessingStage",
         "Stage",
         true,
         {"ColorBufferFormat", "UseColorTextureBuffer", "UseDepthTextureBuffer", "VertexShaders", "FragmentShaders",
          "PassSizes"},
         9,
         15},
        {"PostprocessingStageData",
         "StageData",
         true,
         {"ShaderMaterials", "Width", "Height", "RenderTargets", "Camera"},
         5,
         10},
        {"DeferredMappingStage",
         "SimpleStage",
         true,
         {"pixelFormats", "pixelTypes", "gBufferProgram", "ambientProgram", "lightPrograms", "lights"},
         18,
         24},
        {"DeferredMappingStageData",
         "StageData",
         false,
         {"gBufferTarget", "gBufferBackground", "shadingTarget", "shadingStates", "shadingProgramChunks", "lightChunks",
          "blendChunk"},
         5,
         12},
    };
    return rows;
}

} // namespace StagesmithTest
