/*
 * Holds a hand-written table that tells, for the container types it lists, whether the test draws
 * them and how their fields treat odd values. Small helpers shape the entries: four build a field
 * record, two wrap a type name with its records. makeTable joins them into one vector,
 * fieldBoundsTable builds that vector once and keeps it for the rest of the run, and findTypeEntry
 * searches the same vector by type name. Nothing here clamps or checks a value: the ranges restate
 * limits applied where the fields are used, so both places must change together.
 */
#include "FieldBoundsTable.h"

#include <algorithm>

namespace FieldBoundsTest
{

namespace
{

// Makes the record of a field with a range, both ends belonging to it. B("binSize", 1, 256, ...)
// gives kind Bounded, low 1, high 256, and warns falls back to true, which says that the test's
// scene reaches the clamp and must produce the warning. Pass false where the scene does not get
// there, as the width and height of FrameBufferAttachment do; with true, the table would demand a
// warning that cannot come.
FieldBound B(const std::string& field, double low, double high, const std::string& why, bool warns = true)
{
    // The braces fill FieldBound by position, so this order must follow the struct's declaration.
    // Swapping low and high would still compile, since both are doubles.
    return FieldBound{field, Kind::Bounded, low, high, why, warns};
}

// For a field without a range to enforce. The text carries the whole argument for leaving it free,
// so it has to name what makes any value usable: the choice of a Switch, for example, is compared
// with the number of children before it matters.
FieldBound F(const std::string& field, const std::string& why)
{
    // The two zeros are fillers, not a range that admits only 0, so a reader of the record must
    // look at kind before low and high. The flag is false because a free field has no outside
    // value to warn about.
    return FieldBound{field, Kind::Free, 0, 0, why, false};
}

// One of a set of values (formats, modes); another value is replaced, with the warning.
FieldBound C(const std::string& field, const std::string& why)
{
    // The set itself is told only in the text, as for cameraType, where 0 and 1 are accepted and
    // another value becomes 0; low and high say nothing about it. With the flag false, a Choice
    // record does not claim that the test's scene triggers the warning.
    return FieldBound{field, Kind::Choice, 0, 0, why, false};
}

// Serves the text kinds, which share one shape. The caller names the kind because it decides which
// hostile strings the field is given: formats is passed as Kind::Format and family as Kind::Text,
// although both belong to SimpleStatisticsForeground. Use it with Text, Format, Path or Shader;
// Bounded would produce the range 0..0.
FieldBound T(const std::string& field, Kind kind, const std::string& why)
{
    // The numbers are fillers again, as a text has no range. Limits on a text, such as 64 lines of
    // 160 characters for formats (10240 characters in all), can therefore stand only in the
    // reason.
    return FieldBound{field, kind, 0, 0, why, false};
}

// Makes the entry of a type that the test puts into a scene. The field list may be left out, as
// for NodeCore or Group: the type still needs its entry, because a registered type without one
// fails the test.
TypeEntry drawn(const std::string& type, std::vector<FieldBound> fields = {})
{
    // The blank second member is what marks the type as drawn; there is no separate flag. The
    // vector was taken by value, so moving it hands over its records without copying them a second
    // time.
    return TypeEntry{type, std::string(), std::move(fields)};
}

// Makes the entry of a type that no scene draws. The reason must not be blank, since a blank one
// would turn the entry into a drawn one. Fields can still be listed to keep their names and kinds
// on record; where the type's reason already says everything, as for Window, their own reason is
// just a dash.
TypeEntry notDrawn(const std::string& type, const std::string& why, std::vector<FieldBound> fields = {})
{
    // Here the reason lands in the member that drawn leaves blank, so this one argument is the
    // whole difference between the two helpers.
    return TypeEntry{type, why, std::move(fields)};
}

// Shared reasons.
const char* const Colour     = "a colour or factor handed to OpenGL, which clamps it";
// Besides enums this covers plain numbers such as light attenuations, lodBias and the polygon
// offsets. It fits only while OpenGL is the one to judge the value; a field that also sizes a loop
// or an allocation needs B instead.
const char* const GLValue    = "an enum or value handed to OpenGL, which refuses what it does not know (a GL error)";
// Shared by the float properties for points, vectors and colours. The integer properties give
// their own reasons, because their values are primitive types, lengths or indices and are checked
// before a run is drawn.
const char* const Vertex     = "vertex data: drawn as given; non-finite positions are not picked, volumes stay finite";
// Used for the matrix of Transform and the five parts of ComponentTransform. The parts need no
// ranges of their own, because the finite test is made on matrices.
const char* const Transform  = "a transform: non-finite matrices leave the subtree undrawn and unpicked";
// Before giving this reason to a field, make sure the second half holds. In AutoSplatsStage
// gaussianSigma qualifies, while maxIterations does not, since each iteration adds two passes; in
// HDRWithPostprocessingStage blurWidth is bounded because the blur program has a tap per texel.
const char* const Uniform    = "a uniform value of a program: no loop or size depends on it";
// This reason lasts only as long as nothing reads the field. InstanceSelectorStage lists
// maxIterations and binSize as free on this ground, while the fields of the same names in
// AutoSplatsStage are bounded to 0..16 and 1..256. Once code starts to use such a field, its entry
// has to be decided anew.
const char* const Unused     = "kept for files and editors; no code reads it";
// The side limit alone does not keep memory small: 16384 by 16384 is 268435456 pixels, or 1 GiB at
// four bytes each, which is why the frame budget is named too. The number is repeated in the B
// calls that use this text, so change them together.
const char* const TargetSide = "pixels a side of a render target: past the context's largest side (16384 on the test "
                               "machines' renderer) it is not drawn into; within it the frame budget bounds its bytes";
// Serves both as the reason why a type is not drawn and as the reason of its single fields, so
// entries such as AutoSplatsStageData repeat it throughout.
const char* const StageData  = "stage data is made by its stage per viewport; one read from a file is held by no stage";
// Explains the range shared by ChunkOverrideGroup and ChunkMaterial. The two negative values are
// requests for a slot, not positions; the largest position, 15, makes a chunk list of 16 places,
// counted from 0.
const char* const ChunkSlot = "-2..15: the slot a chunk takes (AutoSlotReplace, AutoSlot, 0..15); a state's chunk list "
                              "grows to the largest slot";

// Builds the table afresh on each call, so go through fieldBoundsTable instead. Entries are
// grouped by theme and their order carries no meaning, but a type should appear once. A field
// stands under the type that introduces it: near and far are listed for Camera, and
// PerspectiveCamera adds only fov, fovMode and aspect. To add a type, choose drawn or notDrawn
// first, then give B to fields that drive a loop, an allocation or a size. Growth can be steep: a
// font size of 64 needs 4096 times the pixels of size 1, as the cost follows the square.
std::vector<TypeEntry> makeTable()
{
    // The braces form an initializer list, whose elements are const, so the vector copies each
    // entry instead of moving it. That cost is paid once, because the caller keeps the result.
    // Neighbouring string literals inside an entry join into one text, so a missing comma between
    // two arguments would merge them silently or change the call.
    return {
        // ---- field containers, attachments, names
        drawn("FieldContainer"),
        drawn("AttachmentContainer"),
        drawn("Attachment"),
        notDrawn("Name", "a name: shown cut to 64 characters in log lines", {T("name", Kind::Text, "a name")}),
        notDrawn("FilenameAttachment", "the file a model came from, kept for the program; nothing reads it",
                 {T("filename", Kind::Path, "a path nothing opens")}),
        notDrawn("CamerasAttachment", "cameras kept for the program"),
        // ---- nodes and cores
        drawn("Node", {F("volume", "recomputed from the cores before every use"),
                       F("travMask", "a mask: any bits are a mask")}),
        drawn("NodeCore"),
        drawn("Group"),
        drawn("Switch", {F("choice", "compared with the number of children")}),
        drawn("Transform", {F("matrix", Transform)}),
        drawn("ComponentTransform", {F("center", Transform), F("rotation", Transform), F("scale", Transform),
                                     F("scaleOrientation", Transform), F("translation", Transform)}),
        drawn("MaterialGroup"),
        drawn("ChunkOverrideGroup", {B("slots", -2, 15, ChunkSlot)}),
        drawn("MaterialChunkOverrideGroup"),
        drawn("VisitSubTree", {F("subTreeTravMask", "a mask"), F("travMaskMode", "an unknown mode keeps the mask")}),
        drawn("InvariantTransform"),
        drawn("LastVisibleTimeTrackingGroup", {F("timeStamp", "a time written by the traversal")}),
        // ---- drawables and their properties
        drawn("Drawable"),
        drawn("Geometry"),
        drawn("GeoProperty"),
        drawn("GeoVectorProperty"),
        drawn("GeoIntegralProperty"),
        drawn("GeoPnt3fProperty", {F("values", Vertex)}),
        drawn("GeoVec2fProperty", {F("values", Vertex)}),
        drawn("GeoVec3fProperty", {F("values", Vertex)}),
        drawn("GeoVec4fProperty", {F("values", Vertex)}),
        drawn("GeoColor3fProperty", {F("values", Vertex)}),
        drawn("GeoColor4fProperty", {F("values", Vertex)}),
        drawn("GeoUInt8Property", {F("values", "primitive types: a run of an unknown type is not drawn (warned)")}),
        drawn("GeoUInt16Property", {F("values", "indices: checked against the properties before a run is drawn")}),
        drawn("GeoUInt32Property",
              {F("values", "lengths or indices: checked against the properties before a run is drawn")}),
        // ---- images
        drawn("Image",
              {F("dimension", "the image's layout is checked against its pixels (Image::checkPixels) before it is "
                              "uploaded or read back; a mismatch is refused with a warning"),
               F("width", "checked with the pixels (see dimension)"), F("height", "checked with the pixels"),
               F("depth", "checked with the pixels"), F("bpp", "checked with the pixels"),
               F("mipMapCount", "checked with the pixels"), F("frameCount", "checked with the pixels"),
               F("frameDelay", Unused), F("pixelFormat", "checked with the pixels; an unknown format is not uploaded"),
               F("pixel", "the pixels"), F("frameSize", "checked with the pixels"),
               F("dataType", "checked with the pixels"), F("componentSize", "checked with the pixels"),
               F("sideCount", "checked with the pixels"), F("sideSize", "checked with the pixels")}),
        // ---- stages and frame buffers
        drawn("Stage", {F("updateMode", Unused)}),
        drawn("RenderCallbackStage"),
        drawn("SimpleStage",
              {F("left", "a viewport fraction: the pixel rectangle is clamped to the target"),
               F("right", "a viewport fraction"), F("bottom", "a viewport fraction"), F("top", "a viewport fraction")}),
        drawn("ShadowStage", {F("mapSize", Unused), F("shadowMode", Unused), F("shadowSmoothness", Unused),
                              F("globalShadowIntensity", Unused)}),
        drawn("ForwardStage"),
        drawn("TestingStage"),
        drawn("FrameBufferObject", {F("drawBuffers", "checked against the context's draw buffers"),
                                    B("width", 0, 16384, TargetSide), B("height", 0, 16384, TargetSide)}),
        // A texture buffer's size is its texture's image's: the width and height of the
        // attachment size render buffers only.
        drawn("FrameBufferAttachment",
              {B("width", 0, 16384, TargetSide, false), B("height", 0, 16384, TargetSide, false)}),
        drawn("RenderBuffer", {F("internalFormat", GLValue)}),
        drawn("TextureBuffer", {F("texTarget", GLValue), F("level", GLValue), F("zoffset", GLValue)}),
        notDrawn("TraversalData", StageData),
        notDrawn("StageData", StageData,
                 {F("partitionRangeBegin", StageData), F("partitionRangeEnd", StageData), F("groupMode", StageData)}),
        // ---- state chunks and materials
        drawn("StateChunk"),
        drawn("BlendChunk", {F("srcFactor", GLValue), F("destFactor", GLValue), F("equation", GLValue),
                             F("color", Colour), F("alphaFunc", GLValue), F("alphaValue", Colour),
                             F("alphaSrcFactor", GLValue), F("alphaDestFactor", GLValue)}),
        drawn("BlendSeparateChunk", {F("alphaEquation", GLValue)}),
        drawn("ClipPlaneChunk", {F("equation", GLValue)}),
        drawn("ColorMaskChunk"),
        drawn("DepthChunk", {F("func", GLValue), F("near", Colour), F("far", Colour)}),
        drawn("LightChunk",
              {F("diffuse", Colour), F("ambient", Colour), F("specular", Colour), F("position", GLValue),
               F("direction", GLValue), F("exponent", GLValue), F("cutoff", GLValue), F("constantAttenuation", GLValue),
               F("linearAttenuation", GLValue), F("quadraticAttenuation", GLValue)}),
        drawn("DMLightChunk", {F("effectiveRange", Uniform)}),
        drawn("LineChunk", {F("width", "handed to OpenGL, which clamps it to its line widths"),
                            F("stippleRepeat", "handed to OpenGL, which clamps it to 1..256"),
                            F("stipplePattern", "a bit pattern")}),
        drawn("PointChunk", {F("size", "handed to OpenGL, which clamps it to its point sizes")}),
        drawn("TwoSidedLightingChunk"),
        drawn("PolygonChunk", {F("cullFace", GLValue), F("frontFace", GLValue), F("frontMode", GLValue),
                               F("backMode", GLValue), F("offsetFactor", GLValue), F("offsetBias", GLValue),
                               F("stipple", "32 rows are read at most; missing rows are empty")}),
        drawn("MaterialChunk",
              {F("diffuse", Colour), F("ambient", Colour), F("specular", Colour), F("emission", Colour),
               F("shininess", "handed to OpenGL, which clamps it"), F("colorMaterial", GLValue)}),
        drawn("TextureBaseChunk", {F("target", GLValue)}),
        drawn("TextureObjChunk",
              {F("internalFormat", GLValue), F("externalFormat", GLValue),
               F("frame", "a frame the image does not have shows frame 0"), F("minFilter", GLValue),
               F("magFilter", GLValue), F("wrapS", GLValue), F("wrapT", GLValue), F("wrapR", GLValue),
               F("priority", GLValue), F("borderColor", Colour), F("compareMode", GLValue), F("compareFunc", GLValue),
               F("depthMode", GLValue), F("anisotropy", GLValue), F("lodBias", GLValue)}),
        drawn("TextureEnvChunk",
              {F("envMode", GLValue), F("envColor", Colour), F("envCombineRGB", GLValue), F("envCombineAlpha", GLValue),
               F("envScaleRGB", GLValue), F("envScaleAlpha", GLValue)}),
        drawn("ShaderProgramChunk"),
        drawn("SimpleSHLChunk",
              {T("vertexProgram", Kind::Shader, "GLSL source"), T("geometryProgram", Kind::Shader, "GLSL source"),
               T("fragmentProgram", Kind::Shader, "GLSL source")}),
        drawn("ShaderProgramVariableChunk"),
        drawn("ShaderProgram",
              {F("shaderType", "an unknown type is refused when the program is built"),
               T("program", Kind::Shader, "GLSL source"), T("defines", Kind::Shader, "lines put before the source")}),
        drawn("ShaderProgramVariables"),
        notDrawn("State", "made by its material from the material's chunks"),
        drawn("Material",
              {F("sortKey", "an order key"), F("transparencyMode", "an unknown mode is read as automatic")}),
        drawn("ChunkMaterial", {B("slots", -2, 15, ChunkSlot)}),
        drawn("MultiPassMaterial"),
        drawn("SimpleMaterial", {F("ambient", Colour), F("diffuse", Colour), F("specular", Colour),
                                 F("shininess", "handed to OpenGL, which clamps it"), F("emission", Colour),
                                 F("transparency", Colour), F("colorMaterial", GLValue)}),
        drawn("SimpleTexturedMaterial", {F("minFilter", GLValue), F("magFilter", GLValue), F("envMode", GLValue)}),
        // ---- cameras, lights, light engines, backgrounds, foregrounds
        drawn("Camera", {F("near", "a degenerate frustum leaves the frame empty"), F("far", "see near")}),
        drawn("PerspectiveCamera", {F("fov", "see Camera near"), F("fovMode", "an unknown mode is vertical"),
                                    F("aspect", "see Camera near")}),
        drawn("OrthographicCamera", {F("horizontalSize", "see Camera near"), F("verticalSize", "see Camera near"),
                                     F("aspect", "see Camera near")}),
        drawn("CameraDecorator"),
        drawn("TileCameraDecorator",
              {F("left", "a fraction of the full picture"), F("right", "a fraction"), F("bottom", "a fraction"),
               F("top", "a fraction"), F("fullWidth", "a pixel count that only scales matrices"),
               F("fullHeight", "a pixel count that only scales matrices")}),
        drawn("ShearedStereoCameraDecorator",
              {F("eyeSeparation", "a distance in matrices"), F("zeroParallaxDistance", "a distance in matrices")}),
        drawn("ProjectionCameraDecorator",
              {F("eyeSeparation", "a distance in matrices"),
               F("surface", "four corners are read when there are four; otherwise the decoratee's matrices")}),
        drawn("Light",
              {F("ambient", Colour), F("diffuse", Colour), F("specular", Colour), F("constantAttenuation", GLValue),
               F("linearAttenuation", GLValue), F("quadraticAttenuation", GLValue)}),
        drawn("PointLight", {F("position", GLValue)}),
        drawn("DirectionalLight", {F("direction", GLValue)}),
        drawn("SpotLight", {F("direction", GLValue), F("spotExponent", GLValue),
                            F("spotCutOff", "handed to OpenGL; the shadow map clamps the cone")}),
        drawn("LightEngine"),
        drawn("ShaderShadowMapEngine",
              {B("forceTextureUnit", -2147483648.0, 15,
                 "the texture unit of the shadow map (0 or less: unit 7); 16 units exist on every context")}),
        drawn("Background",
              {F("clearStencilBit", "a stencil value: OpenGL masks it"), F("clearDepth", "OpenGL clamps it to 0..1")}),
        drawn("SolidBackground", {F("color", Colour), F("alpha", Colour)}),
        drawn("DepthClearBackground"),
        drawn("PassiveBackground"),
        drawn("TileableBackground"),
        drawn("GradientBackground", {F("color", Colour), F("position", "a height in the viewport: 0..1 is shown"),
                                     F("style", "an unknown style is vertical")}),
        drawn("Foreground"),
        drawn("SimpleStatisticsForeground",
              {F("elementIDs", "an id without an element is left out; at most 64 lines are shown (warned)"),
               T("formats", Kind::Format,
                 "printf-like codes, one line each; at most 64 lines of 160 characters "
                 "are shown, widths and precisions at most 64"),
               B("size", 1, 64,
                 "the font size in pixels: the glyph bitmaps and the text image grow with its "
                 "square"),
               F("color", Colour), T("family", Kind::Text, "a font family asked of fontconfig")}),
        // ---- windows and viewports: made by the programs, not read into a drawn scene
        notDrawn("Viewarea", "viewports are the program's; a file's are not drawn",
                 {F("left", "-"), F("right", "-"), F("bottom", "-"), F("top", "-"), F("travMask", "-")}),
        notDrawn("Viewport", "viewports are the program's"),
        notDrawn("StereoBufferViewport", "viewports are the program's"),
        notDrawn("Window", "windows are the program's", {F("width", "-"), F("height", "-")}),
        notDrawn("HeadlessWindow", "windows are the program's"),
        notDrawn("PassiveWindow", "windows are the program's"),
        notDrawn("ClusterWindow", "windows are the program's",
                 {T("servers", Kind::Text, "-"), T("connectionType", Kind::Text, "-"),
                  T("connectionInterface", Kind::Text, "-"), T("serviceAddress", Kind::Text, "-"),
                  F("servicePort", "-")}),
        notDrawn("MultiDisplayWindow", "windows are the program's"),
        // ---- the stage library's stages
        drawn("AutoSplatsStage",
              {T("shaderPath", Kind::Path, "the folder of the splatting programs"), F("kNeighborhood", Uniform),
               B("maxIterations", 0, 16, "each iteration adds two passes over the viewport per frame"),
               F("maxExpansionThreshold", Uniform), F("maxExpansionSteps", Uniform),
               B("binSize", 1, 256, "pixels a side of a histogram bin: the bin grid's size is computed from it"),
               F("lowPassFilterRadius", Uniform), F("gaussianMu", Uniform), F("gaussianSigma", Uniform),
               F("splatSizeScale", Uniform), F("depthBias", Uniform), F("roughness", Uniform),
               F("reflectance", Uniform),
               C("cameraType", "the program set: 0 perspective, 1 orthographic; another value is 0")}),
        notDrawn("AutoSplatsStageData", StageData,
                 {F("activePointSetPass", StageData), F("viewportSize", StageData), F("invViewportSize", StageData),
                  F("invHalfViewportSize", StageData), F("invProjParams", StageData), F("nearZ", StageData),
                  F("farZ", StageData), F("depthRange", StageData), F("invDepthRange", StageData),
                  F("histogramSize", StageData), F("invHistogramSize", StageData), F("histogramBinCount", StageData),
                  F("viewportHistogramRatio", StageData), F("currentIteration", StageData), F("ndcPixel", StageData),
                  F("halfNdcPixel", StageData)}),
        drawn("InstanceSelectorStage",
              {T("shaderPath", Kind::Path, Unused), F("kNeighborhood", Unused), F("maxIterations", Unused),
               F("maxExpansionThreshold", Unused), F("maxExpansionSteps", Unused), F("binSize", Unused),
               F("lowPassFilterRadius", Unused), F("gaussianMu", Unused), F("gaussianSigma", Unused),
               F("splatSizeScale", Unused), F("depthBias", Unused), F("roughness", Unused), F("reflectance", Unused)}),
        drawn("ColorLensStage",
              {F("pixelFormats", "one target per format, at most the context's draw buffers; a format that is no "
                                 "render-target format leaves its target out (warned)"),
               F("scale", Unused), T("defaultShaderProgramPath", Kind::Path, "the folder of the default programs")}),
        notDrawn("ColorLensStageData", StageData),
        drawn("ColorMappingStage",
              {F("bufferFormat", "the stage sets GL_RGBA32F itself when it builds its targets"),
               T("shaderPath", Kind::Path, "the folder of the programs"), F("colorMappingIgnoreValue", Uniform),
               F("colorMappingMin", Uniform), F("colorMappingNumBands", Uniform), F("invColorMappingSpan", Uniform),
               T("colorMappedAttribute", Kind::Text, "an attribute name"),
               T("colorMappedComponent", Kind::Text, "a component name")}),
        notDrawn("ColorMappingStageData", StageData, {F("width", StageData), F("height", StageData)}),
        drawn("DeferredMappingStage",
              {F("pixelFormats", "one target per format and type pair, at most the context's draw buffers; a "
                                 "format that is no render-target format leaves its target out (warned)"),
               F("pixelTypes", "see pixelFormats")}),
        notDrawn("DeferredMappingStageData", StageData),
        drawn("FboToPointCloudStage", {T("defaultShaderProgramPath", Kind::Path, "the folder of the programs")}),
        notDrawn("FboToPointCloudStageData", StageData),
        drawn("GBufferStage",
              {F("pixelFormats", "one target per format, at most the context's draw buffers; a format that is no "
                                 "render-target format leaves its target out (warned)"),
               F("numUserDefined", "a count kept for the program; the targets are counted from the list")}),
        drawn("GBufferStageRenderTarget", {F("pixelformat", "see GBufferStage pixelFormats"),
                                           F("renderTargetType", "a kind: an unknown kind is a user-defined target"),
                                           T("define", Kind::Shader, "a symbol defined in the program")}),
        drawn("HDRWithPostprocessingStage",
              {F("exposure", Uniform),
               B("blurWidth", 0, 64,
                 "the blur's radius in texels: the blur program has a "
                 "tap per texel of it"),
               F("blurAmount", Uniform), F("effectAmount", Uniform), F("gamma", Uniform),
               C("bufferFormat", "a colour-renderable internal format (boundTargetFormat)"),
               T("shaderPath", Kind::Path, "the folder of the programs"), F("ambientOcclusionRadius", Uniform)}),
        notDrawn("HDRWithPostprocessingStageData", StageData, {F("width", StageData), F("height", StageData)}),
        drawn("PostprocessingStage", {C("ColorBufferFormat", "a colour-renderable internal format (boundTargetFormat)"),
                                      T("VertexShaders", Kind::Shader,
                                        "GLSL source, one per pass; at most 32 passes are built "
                                        "(FieldBounds::MaxPassesPerStage), each with a target and a program"),
                                      T("FragmentShaders", Kind::Shader, "see VertexShaders"),
                                      B("PassSizes", 0, 4,
                                        "factors of the viewport's size for a pass's target "
                                        "(FieldBounds::MaxTargetScale); the frame budget bounds the targets")}),
        notDrawn("PostprocessingStageData", StageData, {F("Width", StageData), F("Height", StageData)}),
    };
}

} // namespace

// Gives access to the one shared table. The reference stays valid until static objects are
// destroyed at exit, and since the vector is const, callers can hold on to it or to pointers into
// it without the entries moving.
const std::vector<TypeEntry>& fieldBoundsTable()
{
    // Built on the first call and not at program start, so code running during static
    // initialisation elsewhere can already ask for it. The shared reason pointers are
    // constant-initialised and hence ready by then. If several threads arrive first together, the
    // language lets one build the vector while the others wait.
    static const std::vector<TypeEntry> table = makeTable();
    // Returned by reference, so a loop over the table does not copy its strings.
    return table;
}

// Looks a type up by its exact name, case included and spelled as in the table. Callers must test
// the result for null before using it; a null is how a type without an entry shows itself.
const TypeEntry* findTypeEntry(const std::string& type)
{
    // Binding a reference matters here: with a copy, the pointer returned below would refer to a
    // local vector that is gone after the return.
    const std::vector<TypeEntry>& table = fieldBoundsTable();
    // A linear scan is enough for a table of this size and needs no sorting. The first match wins,
    // so a second entry for the same type would never be found here. The lambda may capture the
    // name by reference because it is used only during this call.
    auto it = std::find_if(table.begin(), table.end(), [&type](const TypeEntry& e) { return e.type == type; });
    // end() must not be dereferenced, hence the test first. &*it turns the iterator into a plain
    // pointer to the entry inside the shared table; the caller does not own it and must not delete
    // it.
    return it != table.end() ? &*it : nullptr;
}

} // namespace FieldBoundsTest
