/*
 * Holds two constant tables, indexed by pass number, that describe the splatting passes, and
 * builds the shader file names from them. One table gives the state, textures and uniforms a pass
 * is set up with, the other the frame buffer and draw buffers it draws to. Both are built on first
 * use and only read afterwards. Their rows must stay in the order of the Pass enum, because the
 * callers look them up by that number alone. A change to a texture in one table usually needs a
 * matching change in the other, since later passes read what earlier ones drew.
 */
#include "OSGAutoSplatsPassTable.h"

#include "OSGVector.h"

namespace OSG
{

namespace AutoSplatsPasses
{

namespace
{

// The type of the argument selects the ShaderVariable constructor, so these helpers fix the type
// of a uniform as well as its first value.
ShaderVariable vec2()
{
    return ShaderVariable(Vec2f(0.f, 0.f));
}

// The parameter is a Real32, so a value written here becomes a float uniform whatever literal is
// passed.
ShaderVariable real(Real32 value = 0.f)
{
    return ShaderVariable(value);
}

// For the sampler uniforms the value is the texture unit and has to equal the unit of an entry in
// the same row's texture list.
ShaderVariable integer(Int32 value = 0)
{
    return ShaderVariable(value);
}

// Rows are filled by position, so a value put in the wrong place among the neighbouring bools
// still compiles. After the stem come orthoVertex, neighborSplat, orthoFragment, blend, depthTest,
// depthWrite, depthFunc and redAlphaOnly. A texture entry reads unit, frame buffer, attachment:
// {0, 1, 6} puts colour attachment 6 of frame buffer 1 on unit 0.
const std::vector<PassSetup>& setups()
{
    // FinalPointCulling uses this to sample the depth texture of frame buffer 2 while drawing into
    // that same frame buffer. Its depth writes must therefore stay off, or the pass would read a
    // texture it is changing.
    constexpr Int32 Depth = TextureUse::DepthTexture;
    // Passes 3 to 6 and 8 declare a fixed low-pass radius of one pixel; only pass 11
    // follows the stage's field.
    static const std::vector<PassSetup> table = {
        {"PointProjection", true, false, false, NoBlend, true, true, GL_NONE, false, {}, {}},
        {"HistogramBinning",
         false,
         false,
         false,
         AddColourMaxAlpha,
         false,
         false,
         GL_NONE,
         true,
         {{0, 0, 0}},
         {{"uViewportSize", vec2()},
          {"uInvViewportSize", vec2()},
          {"uViewportHistogramRatio", vec2()},
          {"uInvHistogramSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uInvDepthRange", real()},
          {"uWorldPosSampler", integer(0)}}},
        {"InitialRadiusEstimation",
         false,
         false,
         true,
         NoBlend,
         false,
         false,
         GL_NONE,
         false,
         {{0, 0, 0}, {1, 1, 0}},
         {{"uViewportSize", vec2()},
          {"uInvViewportSize", vec2()},
          {"uViewportHistogramRatio", vec2()},
          {"uHistogramSize", vec2()},
          {"uInvHistogramSize", vec2()},
          {"uHistogramBinSize", integer()},
          {"uHistogramBinCount", vec2()},
          {"uKNeighborhood", integer()},
          {"uUseGridCulling", integer()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uNdcPixel", vec2()},
          {"uNdcBinSize", vec2()},
          {"uPixelRadiusPreFactor", real()},
          {"uInvProjParams", vec2()},
          {"uDepthRange", real()},
          {"uWorldPosSampler", integer(0)},
          {"uHistogramSampler", integer(1)}}},
        {"Distribution",
         false,
         true,
         false,
         AddColourMaxAlpha,
         false,
         false,
         GL_GREATER,
         false,
         {{0, 1, 6}, {1, 1, 1}, {2, 1, 2}},
         {{"uCurrentIteration", integer()},
          {"uMaxExpansionSteps", integer()},
          {"uKNeighborhood", integer()},
          {"uMaxExpansionThreshold", real()},
          {"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uViewportSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uLowPassFilterRadius", real(1.f)},
          {"uWorldPosSampler", integer(0)},
          {"uGather1Sampler", integer(1)},
          {"uGather2Sampler", integer(2)}}},
        {"Gathering",
         false,
         true,
         false,
         AddColourMaxAlpha,
         true,
         false,
         GL_GREATER,
         false,
         {{0, 1, 6}, {1, 1, 3}},
         {{"uViewportSize", vec2()},
          {"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uLowPassFilterRadius", real(1.f)},
          {"uWorldPosSampler", integer(0)},
          {"uDistributionSampler", integer(1)}}},
        {"FinalDistribution",
         false,
         true,
         false,
         AddColourMaxAlpha,
         true,
         false,
         GL_GREATER,
         false,
         {{0, 1, 6}, {1, 1, 1}},
         {{"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uViewportSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uLowPassFilterRadius", real(1.f)},
          {"uWorldPosSampler", integer(0)},
          {"uGather1Sampler", integer(1)}}},
        {"CovMeanAccumulation",
         false,
         true,
         false,
         AddAll,
         true,
         false,
         GL_GREATER,
         false,
         {{0, 1, 6}, {1, 1, 3}},
         {{"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uViewportSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uLowPassFilterRadius", real(1.f)},
          {"uWorldPosSampler", integer(0)},
          {"uDistributionSampler", integer(1)}}},
        {"EigenDecomposition",
         false,
         false,
         true,
         NoBlend,
         false,
         false,
         GL_ALWAYS,
         false,
         {{0, 1, 6}, {1, 1, 0}, {2, 1, 4}, {3, 1, 5}},
         {{"uViewportSize", vec2()},
          {"uInvViewportSize", vec2()},
          {"uSplatSizeScale", real()},
          {"uWorldPosSampler", integer(0)},
          {"uMeanSampler", integer(1)},
          {"uCov1Sampler", integer(2)},
          {"uCov2Sampler", integer(3)}}},
        {"Visibility",
         false,
         true,
         true,
         NoBlend,
         true,
         true,
         GL_LESS,
         false,
         {{0, 1, 6}, {1, 2, 3}, {2, 2, 4}},
         {{"uViewportSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uLowPassFilterRadius", real(1.f)},
          {"uDepthBias", real()},
          {"uInvProjParams", vec2()},
          {"uInvViewportSize", vec2()},
          {"uInvDepthRange", real()},
          {"uWorldPosSampler", integer(0)},
          {"uSplatParams1Sampler", integer(1)},
          {"uSplatParams2Sampler", integer(2)}}},
        {"FinalPointCulling",
         false,
         false,
         false,
         NoBlend,
         false,
         false,
         GL_ALWAYS,
         false,
         {{0, 1, 6}, {1, 2, Depth}},
         {{"uNearZ", real()},
          {"uFarZ", real()},
          {"uInvDepthRange", real()},
          {"uWorldPosSampler", integer(0)},
          {"uDepthSampler", integer(1)}}},
        {"CopyActivePointSet",
         false,
         false,
         false,
         NoBlend,
         false,
         false,
         GL_NONE,
         false,
         {{0, 2, 5}},
         {{"uActivePointSetSampler", integer(0)}}},
        {"Attribute",
         false,
         true,
         true,
         AddAll,
         true,
         false,
         GL_LEQUAL,
         false,
         {{0, 0, 0}, {1, 0, 1}, {2, 2, 3}, {3, 2, 4}},
         {{"uViewportSize", vec2()},
          {"uInvViewportSize", vec2()},
          {"uNearZ", real()},
          {"uFarZ", real()},
          {"uInvDepthRange", real()},
          {"uNdcPixel", vec2()},
          {"uHalfNdcPixel", vec2()},
          {"uLowPassFilterRadius", real()},
          {"uInvLowPassFilterRadiusSq", real()},
          {"uInvSigmaSqrtTwoPi", real()},
          {"uInvMinusTwoSigmaSq", real()},
          {"uGaussianMu", real()},
          {"uGaussianSigma", real()},
          {"uInvProjParams", vec2()},
          {"uWorldPosSampler", integer(0)},
          {"uColorSampler", integer(1)},
          {"uSplatParams1Sampler", integer(2)},
          {"uSplatParams2Sampler", integer(3)}}},
        {"Normalization",
         false,
         false,
         true,
         NoBlend,
         false,
         false,
         GL_NONE,
         false,
         {{0, 2, 0}, {1, 2, 1}},
         {{"uViewportSize", vec2()},
          {"uUseCookTorrance", ShaderVariable(false)},
          {"uRoughness", real()},
          {"uReflectance", real()},
          {"uSurfaceNormalSampler", integer(0)},
          {"uSurfaceColorSampler", integer(1)}}},
        {"Compositing",
         false,
         false,
         false,
         AlphaOver,
         false,
         false,
         GL_NONE,
         false,
         {{0, 2, 2}},
         {{"uRenderTarget", integer(0)}}},
    };
    // The reference stays valid until the program ends, because the table is a function-local
    // static.
    return table;
}

// Row n belongs to pass n. No pass may draw to a colour attachment it also samples, as the result
// would be undefined. Distribution thus reads attachments 1 and 2 of frame buffer 1 and writes 3,
// and Gathering reads 3 and writes 1 and 2 back. Attachments are also reused: CovMeanAccumulation
// overwrites attachment 0, which held the histogram, so InitialRadiusEstimation has to read it
// before that.
const std::vector<PassDraw>& draws()
{
    // Copy flags: viewing, projection, target, window, viewport size, near and far, and
    // the matrix from the enclosing partition; the compositing pass takes target, window
    // and viewport size only.
    constexpr UInt32                   Copied = 0x0576;
    // An empty draw buffer list with a frame buffer, as in the Visibility row, means that depth
    // alone is written; the Attribute pass later tests against that depth. The value 0x0536 is
    // Copied without the bit 0x0040.
    static const std::vector<PassDraw> table  = {
         {0, {0, 1}, false, 0},     {1, {0}, true, 0x0536},  {1, {1, 6}, true, Copied},    {1, {3}, true, Copied},
         {1, {1, 2}, true, Copied}, {1, {3}, true, Copied},  {1, {0, 4, 5}, true, Copied}, {2, {3, 4}, true, Copied},
         {2, {}, true, Copied},     {2, {5}, false, Copied}, {1, {6}, false, Copied},      {2, {0, 1}, true, Copied},
         {2, {2}, false, Copied},   {-1, {}, false, 0x0070},
    };
    // The caller gets a reference to the shared table, not a copy, so the nested vectors are not
    // duplicated on a lookup.
    return table;
}

} // namespace

// The reference may be kept, since the table does not change after it is built.
const PassSetup& passSetup(UInt32 pass)
{
    // The checked access throws std::out_of_range for PassCount or above instead of reading past
    // the last row.
    return setups().at(pass);
}

const PassDraw& passDraw(UInt32 pass)
{
    // A row missing from this table would show up here as an exception for the last pass, while a
    // row in the wrong place would go unnoticed.
    return draws().at(pass);
}

// The folder is joined as it stands, so it must end with a separator. With "shaders/", camera type
// 1 and the Visibility pass, the vertex part is "shaders/AutoSplats_Visibility.vs.glsl" and the
// fragment part "shaders/ortho/AutoSplats_Visibility.fs.glsl".
std::string partFile(const std::string& folder, UInt32 cameraType, UInt32 pass, Part part)
{
    // Looked up for the geometry part too, so an invalid pass number throws whichever part is
    // asked for.
    const PassSetup& setup = passSetup(pass);
    // Geometry parts need no flag of their own, because the one shared file has an orthographic
    // version. A camera type other than 1 gives the perspective name.
    const bool       ortho = cameraType == 1 && ((part == VertexPart && setup.orthoVertex) || (part == GeometryPart) ||
                                           (part == FragmentPart && setup.orthoFragment));
    // A part that is the same for both cameras stays in the main folder, so both program sets load
    // one file.
    std::string      file  = folder + (ortho ? "ortho/" : "");
    switch(part)
    {
    case VertexPart:
        return file + "AutoSplats_" + setup.stem + ".vs.glsl";
    // The stem plays no role here, and neighborSplat is not checked. The caller has to ask for a
    // geometry part only when the pass has one.
    case GeometryPart:
        return file + "AutoSplats_NeighborSplat.gs.glsl";
    // The default label stands for FragmentPart and gives the function a return value on every
    // path.
    default:
        return file + "AutoSplats_" + setup.stem + ".fs.glsl";
    }
}

} // namespace AutoSplatsPasses

} // namespace OSG
