#pragma once
// Small matrix and vector helpers.

#include "OSGMatrix.h"

namespace OSGU {

// The translation of the matrix divided by its w (m[3][3]); the raw translation when w is 0.
OSG::Pnt3f getMatrixTranslation(const OSG::Matrix& matrix);

// The angle in radians between the image of the z axis (the third column) and the z axis.
OSG::Real32 getZAxisAngle(const OSG::Matrix& matrix);

// The matrix with only its rotation and translation (scale and scale orientation dropped).
OSG::Matrix removeScale(const OSG::Matrix& matrix);

// A unit vector perpendicular to v: v x e, e being the axis along which v has its smallest
// component. The zero vector gives the zero vector.
OSG::Vec3f getPerpendicularVector(const OSG::Vec3f& v);

// The vector divided by its length, unchanged when it is shorter than 1e-6.
inline OSG::Vec3f normalized(OSG::Vec3f v)
{
    v.normalize();
    return v;
}

} // namespace OSGU
