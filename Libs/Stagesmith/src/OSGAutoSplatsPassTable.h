// What each of the splatting stage's fourteen passes is made of: its program files, its
// blending, depth and colour-mask state, the frame-buffer textures on its texture units,
// its uniform variables with their first values, and where and how its draw callback
// draws. One table serves the making of the stage data and the drawing of the passes.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"
#include "OSGShaderVariable.h"

#include <vector>

namespace OSG
{

namespace AutoSplatsPasses
{

enum Pass : UInt32
{
    PointProjection,
    HistogramBinning,
    InitialRadiusEstimation,
    Distribution,
    Gathering,
    FinalDistribution,
    CovMeanAccumulation,
    EigenDecomposition,
    Visibility,
    FinalPointCulling,
    CopyActivePointSet,
    Attribute,
    Normalization,
    Compositing,
    PassCount
};

enum Blend
{
    NoBlend,
    AddColourMaxAlpha, // colour summed, alpha by GL_MAX
    AddAll,            // colour and alpha summed
    AlphaOver          // source alpha over the destination
};

// A frame-buffer texture on a texture unit; attachment DepthTexture is the frame
// buffer's depth texture.
struct TextureUse
{
    static constexpr Int32 DepthTexture = -1;
    UInt32                 unit;
    UInt32                 frameBuffer;
    Int32                  attachment;
};

struct UniformInit
{
    const Char8*   name;
    ShaderVariable value;
};

struct PassSetup
{
    const Char8*             stem;          // "AutoSplats_" + stem + ".vs.glsl" / ".fs.glsl"
    bool                     orthoVertex;   // the vertex part differs for orthographic cameras
    bool                     neighborSplat; // the shared geometry part expands points
    bool                     orthoFragment; // the fragment part differs for orthographic cameras
    Blend                    blend;
    bool                     depthTest;
    bool                     depthWrite;
    GLenum                   depthFunc;    // GL_NONE: not set
    bool                     redAlphaOnly; // colour mask: green and blue kept
    std::vector<TextureUse>  textures;
    std::vector<UniformInit> uniforms;
};

// Where a draw callback draws: the frame buffer (-1 for the stage's enclosing target), its
// draw buffers (colour attachment numbers, in output order), one point per viewport pixel
// or one covering triangle, and the copy flags of its partition.
struct PassDraw
{
    Int32               frameBuffer;
    std::vector<UInt32> drawBuffers;
    bool                points;
    UInt32              copyFlags;
};

const PassSetup& passSetup(UInt32 pass);
const PassDraw&  passDraw(UInt32 pass);

// The file of one program part of a pass: the folder, "ortho/" for the parts that
// differ for orthographic cameras when `cameraType` is 1, and the file name.
enum Part
{
    VertexPart,
    GeometryPart,
    FragmentPart
};
std::string partFile(const std::string& folder, UInt32 cameraType, UInt32 pass, Part part);

} // namespace AutoSplatsPasses

} // namespace OSG
