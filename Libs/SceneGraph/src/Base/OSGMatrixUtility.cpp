/*
 * Fills a matrix with a projection or a camera pose after rejecting parameters that would lead to
 * a division by zero. The perspective builder only turns its angle into a symmetric window and
 * hands that to the frustum builder, which makes the near and far checks for both.
 */
#include "OSGMatrixUtility.h"

namespace OSG
{

namespace
{

bool fail(Matrix& result)
{
    result.setIdentity();
    return false;
}

} // namespace

bool MatrixOrthogonal(Matrix& result, Real32 left, Real32 right, Real32 bottom, Real32 top, Real32 rNear, Real32 rFar)
{
    if(left == right || bottom == top || rNear == rFar)
        return fail(result);

    result.setValue(2.f / (right - left), 0.f, 0.f, -(right + left) / (right - left), 0.f, 2.f / (top - bottom), 0.f,
                    -(top + bottom) / (top - bottom), 0.f, 0.f, -2.f / (rFar - rNear), -(rFar + rNear) / (rFar - rNear),
                    0.f, 0.f, 0.f, 1.f);
    return true;
}

bool MatrixFrustum(Matrix& result, Real32 left, Real32 right, Real32 bottom, Real32 top, Real32 rNear, Real32 rFar)
{
    if(left == right || bottom == top || rNear <= 0.f || rNear == rFar)
        return fail(result);

    result.setValue(2.f * rNear / (right - left), 0.f, (right + left) / (right - left), 0.f, 0.f,
                    2.f * rNear / (top - bottom), (top + bottom) / (top - bottom), 0.f, 0.f, 0.f,
                    -(rFar + rNear) / (rFar - rNear), -2.f * rFar * rNear / (rFar - rNear), 0.f, 0.f, -1.f, 0.f);
    return true;
}

bool MatrixPerspective(Matrix& result, Real32 fovy, Real32 aspect, Real32 rNear, Real32 rFar)
{
    // The comparisons are negated so that a NaN angle or aspect fails here too.
    if(!(fovy > 0.f && fovy < Pi) || !(aspect > 0.f))
        return fail(result);

    // A fovy of Pi / 2 with rNear = 1 gives top = 1, and an aspect of 2 then gives right = 2.
    const Real32 top   = rNear * osgTan(fovy / 2.f);
    const Real32 right = top * aspect;
    return MatrixFrustum(result, -right, right, -top, top, rNear, rFar);
}

bool MatrixLookAt(Matrix& result, const Pnt3f& from, const Pnt3f& at, const Vec3f& up)
{
    Vec3f z = from - at;
    if(z.length() < Eps)
        return fail(result);
    z.normalize();

    Vec3f x = up.cross(z);
    // z is unit length, so this length is that of up times the sine of the angle between them; a
    // nearly zero up fails as well.
    if(x.length() < Eps)
        return fail(result);
    x.normalize();

    // z and x are perpendicular unit vectors, so y needs no normalising.
    const Vec3f y = z.cross(x);
    result.setValue(Vec4f(x), Vec4f(y), Vec4f(z), Vec4f(from[0], from[1], from[2], 1.f));
    return true;
}

} // namespace OSG
