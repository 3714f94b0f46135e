// Infinite line (or ray, for the intersection tests) given by a position and a unit
// direction; parameters along it are distances from the position.
#pragma once

#include "OSGVector.h"

namespace OSG
{

class Matrix;
class BoxVolume;

class OSG_BASE_DLLMAPPING Line
{
  public:
    Line(); // position and direction zero: a degenerate line that intersects nothing
    Line(const Pnt3f& pos, const Vec3f& dir);
    Line(const Pnt3f& p0, const Pnt3f& p1); // through p0 towards p1

    // The direction is normalised.
    void setValue(const Pnt3f& pos, const Vec3f& dir);
    void setValue(const Pnt3f& p0, const Pnt3f& p1);

    const Pnt3f& getPosition() const { return _pos; }
    const Vec3f& getDirection() const { return _dir; }

    Pnt3f  getClosestPoint(const Pnt3f& point) const;
    Real32 distance(const Pnt3f& point) const;

    // Closest points of two lines: this line at parameter t1, `other` at t2. False for
    // parallel or degenerate lines (no unique pair); the outputs then stay unchanged.
    bool getClosestPoints(const Line& other, Pnt3f& onThis, Pnt3f& onOther) const;
    bool getClosestPoints(const Line& other, Real32& t1, Real32& t2) const;

    // Position as a full homogeneous point, direction by the 3x3 part, renormalised.
    void transform(const Matrix& matrix);

    // Ray tests (t >= 0 only). Triangles are hit from both sides; `normal` receives the
    // unit face normal (v1 - v0) x (v2 - v0).
    bool intersect(const Pnt3f& v0, const Pnt3f& v1, const Pnt3f& v2, Real32& t, Vec3f* normal = nullptr) const;
    // Entry and exit parameters (enter < 0 when the position is inside); false when the
    // line misses the box, the box lies behind the position, or the box is empty.
    bool intersect(const BoxVolume& box, Real32& enter, Real32& exit) const;
    bool intersect(const BoxVolume& box) const;

  private:
    Pnt3f _pos;
    Vec3f _dir;
};

} // namespace OSG
