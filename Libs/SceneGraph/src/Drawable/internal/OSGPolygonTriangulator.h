// Splits a planar polygon, convex or not, into triangles of the polygon's winding (ear
// clipping in the plane the polygon faces most).
#pragma once

#include "OSGSizeT.h"
#include "OSGVector.h"

#include <vector>

namespace OSG
{

class PolygonTriangulator
{
  public:
    explicit PolygonTriangulator(const std::vector<Pnt3f>& corners);

    // No corner turns against the polygon's winding (degenerate polygons count as convex).
    bool isConvex() const;
    // Corner numbers, three per triangle.
    std::vector<UInt32> triangulate() const;

  private:
    // Twice the signed area of the projected triangle, positive when it turns with the
    // polygon.
    Real64 turn(UInt32 a, UInt32 b, UInt32 c) const;
    bool   inside(UInt32 p, UInt32 a, UInt32 b, UInt32 c) const;

    std::vector<Real64> _u, _v;
    Real64              _sign;
    Real64              _tolerance;
};

} // namespace OSG
