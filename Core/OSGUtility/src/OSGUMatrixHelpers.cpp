/*
 * Takes translation, tilt and rotation out of a matrix and finds perpendicular directions;
 * matrix[i] is the i-th column.
 */
#include "OSGUMatrixHelpers.h"

#include <algorithm>
#include <cmath>

namespace OSGU {

OSG::Pnt3f getMatrixTranslation(const OSG::Matrix& matrix)
{
    const OSG::Vec4f& t = matrix[3];
    if (t[3] == 0.0f)
        return OSG::Pnt3f(t[0], t[1], t[2]);
    return OSG::Pnt3f(t[0] / t[3], t[1] / t[3], t[2] / t[3]);
}

OSG::Real32 getZAxisAngle(const OSG::Matrix& matrix)
{
    const OSG::Vec3f c(matrix[2][0], matrix[2][1], matrix[2][2]);
    const OSG::Real32 length = c.length();
    // A column too short to divide by is used as it is, so a zero column gives acos(0), a right
    // angle.
    const OSG::Real32 cosine = length < 1e-6f ? c[2] : c[2] / length;
    // Rounding may carry the quotient just past 1.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

OSG::Matrix removeScale(const OSG::Matrix& matrix)
{
    OSG::Vec3f translation, scale;
    OSG::Quaternion rotation, scaleOrientation;
    matrix.getTransform(translation, rotation, scale, scaleOrientation);
    OSG::Matrix result;
    result.setTransform(translation, rotation);
    return result;
}

OSG::Vec3f getPerpendicularVector(const OSG::Vec3f& v)
{
    // Crossing with the axis of the smallest component keeps the product well away from zero. For
    // (0, 0, 2) the y axis is chosen, the product is (-2, 0, 0) and the result (-1, 0, 0).
    const OSG::Real32 x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
    OSG::Vec3f axis;
    if (y > x)
        axis = z > x ? OSG::Vec3f(1, 0, 0) : OSG::Vec3f(0, 0, 1);
    else
        axis = z > y ? OSG::Vec3f(0, 1, 0) : OSG::Vec3f(0, 0, 1);
    return normalized(v.cross(axis));
}

} // namespace OSGU
