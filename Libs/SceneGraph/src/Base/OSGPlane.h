// Plane of the points x with normal . x = distance (unit normal).
#pragma once

#include "OSGVector.h"

namespace OSG
{

class Line;
class Matrix;

class OSG_BASE_DLLMAPPING Plane
{
  public:
    Plane(); // the plane z = 0
    // The normal is normalised; `distance` is the signed distance from the origin along it.
    Plane(const Vec3f& normal, Real32 distance);
    Plane(const Vec3f& normal, const Pnt3f& point);
    // Through three points, normal (p1 - p0) x (p2 - p0).
    Plane(const Pnt3f& p0, const Pnt3f& p1, const Pnt3f& p2);

    void set(const Vec3f& normal, Real32 distance);
    void set(const Vec3f& normal, const Pnt3f& point);

    const Vec3f& getNormal() const { return _normal; }
    Real32       getDistanceFromOrigin() const { return _distance; }

    // Signed: positive on the side the normal points to.
    Real32 distance(const Pnt3f& point) const;
    bool   isInHalfSpace(const Pnt3f& point) const { return distance(point) >= 0.f; }
    bool   isOnPlane(const Pnt3f& point) const { return osgAbs(distance(point)) < Eps; }

    // Ray intersection: the parameter t >= 0 along the line's direction, or the point.
    // A line parallel to the plane fails, unless it lies in the plane (then t = 0, the
    // line's position). On failure the output stays unchanged.
    bool intersect(const Line& line, Real32& t) const;
    bool intersect(const Line& line, Pnt3f& point) const;
    // The same for the whole line (t may be negative).
    bool intersectInfinite(const Line& line, Real32& t) const;
    bool intersectInfinite(const Line& line, Pnt3f& point) const;

    void offset(Real32 d) { _distance += d; }
    void transform(const Matrix& matrix);

    bool operator==(const Plane& other) const;
    bool operator!=(const Plane& other) const { return !(*this == other); }

  private:
    Vec3f  _normal;
    Real32 _distance;
};

} // namespace OSG
