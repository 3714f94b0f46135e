/*
 * Keeps a plane as a unit normal and a distance from the origin, and answers point and line
 * queries from these two. The constructors with arguments and transform go through set, which
 * normalises the normal before the point form derives the distance from it. The line queries all
 * rest on the parameter form of intersectInfinite: the ray versions reject a negative t, and the
 * point versions turn t into a position.
 */
#include "OSGPlane.h"

#include "OSGLine.h"
#include "OSGMatrix.h"

namespace OSG
{

Plane::Plane() : _normal(0.f, 0.f, 1.f), _distance(0.f) {}

Plane::Plane(const Vec3f& normal, Real32 distance)
{
    set(normal, distance);
}

Plane::Plane(const Vec3f& normal, const Pnt3f& point)
{
    set(normal, point);
}

Plane::Plane(const Pnt3f& p0, const Pnt3f& p1, const Pnt3f& p2)
{
    set((p1 - p0).cross(p2 - p0), p0);
}

void Plane::set(const Vec3f& normal, Real32 distance)
{
    _normal = normal;
    _normal.normalize();
    // The distance is not rescaled with the normal: (0, 0, 2) with distance 4 gives the plane z =
    // 4, not z = 2.
    _distance = distance;
}

void Plane::set(const Vec3f& normal, const Pnt3f& point)
{
    _normal = normal;
    _normal.normalize();
    _distance = _normal.dot(point.subZero());
}

Real32 Plane::distance(const Pnt3f& point) const
{
    return _normal.dot(point.subZero()) - _distance;
}

bool Plane::intersectInfinite(const Line& line, Real32& t) const
{
    const Real32 along = _normal.dot(line.getDirection());
    if(osgAbs(along) < Eps)
    {
        if(!isOnPlane(line.getPosition()))
            return false;
        t = 0.f;
        return true;
    }
    // For the plane z = 2 and a line from the origin along (0, 0, 1), the distance is -2 and along
    // is 1, so t = 2.
    t = -distance(line.getPosition()) / along;
    return true;
}

bool Plane::intersectInfinite(const Line& line, Pnt3f& point) const
{
    Real32 t;
    if(!intersectInfinite(line, t))
        return false;
    point = line.getPosition() + line.getDirection() * t;
    return true;
}

bool Plane::intersect(const Line& line, Real32& t) const
{
    // A local takes the result so that a hit behind the start leaves the caller's t untouched.
    Real32 hit;
    if(!intersectInfinite(line, hit) || hit < 0.f)
        return false;
    t = hit;
    return true;
}

bool Plane::intersect(const Line& line, Pnt3f& point) const
{
    Real32 t;
    if(!intersect(line, t))
        return false;
    point = line.getPosition() + line.getDirection() * t;
    return true;
}

void Plane::transform(const Matrix& matrix)
{
    // Map a point of the plane and the normal (by the inverse transpose, so that
    // non-uniform scale keeps it perpendicular).
    const Pnt3f point = matrix.multFull(Pnt3f(_normal * _distance));
    Matrix      normalMatrix(matrix);
    normalMatrix.invert();
    normalMatrix.transpose();
    set(normalMatrix.mult(_normal), point);
}

bool Plane::operator==(const Plane& other) const
{
    return _normal == other._normal && osgAbs(_distance - other._distance) <= Eps;
}

} // namespace OSG
