// Geometry far from the origin for its size, drawn relative to a drawing origin: where
// single precision cannot place its points from where they lie, the origin near their
// centre, the positions less the origin for the vertex buffer, the model-view matrix that
// adds the origin back in double, and the uniform that tells programs the origin.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGMatrix.h"
#include "OSGSizeT.h"
#include "OSGVector.h"

#include <vector>

namespace OSG
{

class DrawEnv;
class GeoVectorProperty;

// The origin to draw the positions relative to when single precision cannot hold them for
// drawing from where they lie (three floats a vertex only), else zero.
Vec3f drawingOrigin(const GeoVectorProperty* positions);

// `count` positions of `stride` bytes less `origin`, in the layout they came in.
std::vector<UInt8> relativePositions(const UInt8* bytes, SizeT count, UInt32 stride, const Vec3f& origin);

// Sets the uniform `osg_DrawOrigin` of the program in force to `origin`.
void tellProgramTheOrigin(const DrawEnv* env, const Vec3f& origin);

// The draw env's model-view matrix with `origin` added, in double.
Matrix shiftedModelView(const DrawEnv* env, const Vec3f& origin);

} // namespace OSG
