#include "OSGDrawingOrigin.h"

#include "OSGDrawEnv.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace OSG
{

namespace
{

// Geometry is drawn relative to an origin near its centre only where single precision
// cannot place its points at the camera: where its extent spans fewer steps of single
// precision at its position (the spacing at its coordinate farthest out) than this. A view
// that shows the geometry whole, some 2000 pixels across, then has pixels smaller than one
// step, and the vertex transform, where terms of the distance from the origin cancel, is
// off by a step or two: points sit pixels from their place even framed, and more as the
// view comes closer (a 100 m cloud at y = 1e6 spans 1600 steps, at 5.4e6 200). Geometry
// spanning more steps is drawn from its stored positions with the model-view matrix as it
// is, so a program reading gl_Vertex sees what the geometry stores (a 16 m board at y = 1e5
// spans 2048 steps, a 10 cm part 13 m out some 100,000).
constexpr Real64 RelativeDrawingSteps = 2048.0;

} // namespace

// The origin to draw the positions relative to when single precision cannot hold them for
// drawing from where they lie (three floats a vertex only), else zero.
Vec3f drawingOrigin(const GeoVectorProperty* positions)
{
    if(positions->getFormat() != GL_FLOAT || positions->getDimension() != 3 || positions->getStride() < 12)
        return Vec3f(0.f, 0.f, 0.f);
    const UInt8* bytes = positions->getData();
    Real32       lo[3], hi[3];
    for(SizeT i = 0; i < positions->size(); ++i)
    {
        Real32 p[3];
        std::memcpy(p, bytes + i * positions->getStride(), sizeof(p));
        for(UInt32 k = 0; k < 3; ++k)
        {
            if(!std::isfinite(p[k]))
                return Vec3f(0.f, 0.f, 0.f);
            lo[k] = i == 0 ? p[k] : std::min(lo[k], p[k]);
            hi[k] = i == 0 ? p[k] : std::max(hi[k], p[k]);
        }
    }
    Real32 largest = 0.f;
    Real64 extent  = 0.0;
    for(UInt32 k = 0; k < 3; ++k)
    {
        largest = std::max({largest, std::fabs(lo[k]), std::fabs(hi[k])});
        extent  = std::max(extent, Real64(hi[k]) - Real64(lo[k]));
    }
    // The spacing of single-precision values at the coordinate farthest out.
    const Real64 step = Real64(std::nextafter(largest, std::numeric_limits<Real32>::infinity())) - Real64(largest);
    if(extent >= RelativeDrawingSteps * step)
        return Vec3f(0.f, 0.f, 0.f);
    // The origin is the centre rounded to a grid of a power of two some 1024 extents wide:
    // neighbouring small geometries share it, and so the shifted matrix (a run of them
    // changes no state), while their positions stay within 513 extents of it, where single
    // precision still holds them to 16,000 steps across (eight times the steps above).
    const Real64 grid = extent > 0.0 ? std::exp2(std::floor(std::log2(1024.0 * extent))) : 0.0;
    Vec3f        origin;
    for(UInt32 k = 0; k < 3; ++k)
    {
        const Real64 middle = (Real64(lo[k]) + Real64(hi[k])) / 2.0;
        origin[k]           = Real32(grid > 0.0 ? std::round(middle / grid) * grid : middle);
    }
    return origin;
}

// The positions less `origin`, in double before rounding (values close to the origin come
// out exact), in the layout they came in.
std::vector<UInt8> relativePositions(const UInt8* bytes, SizeT count, UInt32 stride, const Vec3f& origin)
{
    std::vector<UInt8> values(bytes, bytes + count * stride);
    for(SizeT i = 0; i < count; ++i)
    {
        Real32 p[3];
        std::memcpy(p, bytes + i * stride, sizeof(p));
        for(UInt32 k = 0; k < 3; ++k)
            p[k] = Real32(Real64(p[k]) - Real64(origin[k]));
        std::memcpy(&values[i * stride], p, sizeof(p));
    }
    return values;
}

// A program that reads the positions as the geometry stores them (to colour by position, to
// write local-space positions into a target) adds this uniform to gl_Vertex; it is the
// geometry's drawing origin, zero for positions drawn as they are. It is set at every draw
// of a geometry, so a program shared by several geometries never keeps another's origin.
// The program in force is the one the draw env's state activated (fixed function: none).
void tellProgramTheOrigin(const DrawEnv* env, const Vec3f& origin)
{
    const GLuint program = env->getActiveShader();
    if(program == 0)
        return;
    const GLint location = glGetUniformLocation(program, "osg_DrawOrigin");
    if(location >= 0)
        glUniform3f(location, origin[0], origin[1], origin[2]);
}

// The model-view matrix for positions drawn relative to `origin`: the draw env's model-view
// matrix, taken in double, with the origin added to its translation. The viewing's large
// translation and the origin cancel there, in double, not in the single-precision vertex
// transform. Neighbours drawn one after the other mostly share their matrices and origin:
// the last result is kept for them (rendering runs on one thread).
Matrix shiftedModelView(const DrawEnv* env, const Vec3f& origin)
{
    struct Last
    {
        Matrix viewing, object, shifted;
        Vec3f  origin;
        bool   valid = false;
    };
    static Last last;
    auto        same = [](const Matrix& a, const Matrix& b) {
        return std::memcmp(a.getValues(), b.getValues(), 16 * sizeof(Real32)) == 0;
    };
    if(last.valid && same(last.viewing, env->getCameraViewing()) && same(last.object, env->getObjectToWorld()) &&
       std::memcmp(last.origin.getValues(), origin.getValues(), sizeof(origin)) == 0)
        return last.shifted;

    Real64 modelView[16];
    env->calcModelView(modelView);
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = 0; r < 4; ++r)
            last.shifted[c][r] = c < 3 ? Real32(modelView[4 * c + r])
                                       : Real32(modelView[r] * origin[0] + modelView[4 + r] * origin[1] +
                                                modelView[8 + r] * origin[2] + modelView[12 + r]);
    last.viewing = env->getCameraViewing();
    last.object  = env->getObjectToWorld();
    last.origin  = origin;
    last.valid   = true;
    return last.shifted;
}

} // namespace OSG
