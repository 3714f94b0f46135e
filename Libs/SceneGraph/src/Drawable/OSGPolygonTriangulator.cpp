/*
 * Splits a polygon in space into triangles by ear clipping. The constructor projects the corners
 * onto the coordinate plane the polygon faces most and fixes orientation and tolerance; the const
 * methods then work on these 2D copies alone, through the signed area from turn(). Results are
 * indices into the corner list given at construction.
 */
#include "OSGPolygonTriangulator.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

PolygonTriangulator::PolygonTriangulator(const std::vector<Pnt3f>& corners) : _u(), _v(), _sign(1.), _tolerance(0.)
{
    // Newell's normal picks the plane to project onto.
    Real64      normal[3] = {0., 0., 0.};
    const SizeT count     = corners.size();
    Real64      extent    = 0.;
    for(SizeT i = 0; i < count; ++i)
    {
        const Pnt3f& a = corners[i];
        const Pnt3f& b = corners[(i + 1) % count];
        // For a unit square anticlockwise in the xy plane the sums end at (0, 0, 2): twice the
        // area, along +z.
        normal[0] += Real64(a[1] - b[1]) * Real64(a[2] + b[2]);
        normal[1] += Real64(a[2] - b[2]) * Real64(a[0] + b[0]);
        normal[2] += Real64(a[0] - b[0]) * Real64(a[1] + b[1]);
        for(UInt32 k = 0; k < 3; ++k)
            extent = std::max(extent, std::fabs(Real64(a[k]) - Real64(corners[0][k])));
    }
    // Dropping the axis with the largest normal component keeps the projection from collapsing to
    // a line.
    UInt32 drop = 2;
    if(std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2]))
        drop = 0;
    else if(std::fabs(normal[1]) >= std::fabs(normal[2]))
        drop = 1;
    // The cyclic order matters for the winding: dropping axis 1 gives u = 2 and v = 0, not the
    // reverse.
    const UInt32 u = (drop + 1) % 3, v = (drop + 2) % 3;
    for(const Pnt3f& p : corners)
    {
        _u.push_back(p[u]);
        _v.push_back(p[v]);
    }
    // The projection keeps the winding when the dropped axis points along the normal.
    _sign      = normal[drop] < 0. ? -1. : 1.;
    // turn() yields areas, so the tolerance grows with the square of the size: an extent of 10
    // gives 1e-7.
    _tolerance = extent * extent * 1e-9;
}

// Twice the signed area of the triangle, positive where the corner turns the way the polygon
// winds, whichever way the normal points.
Real64 PolygonTriangulator::turn(UInt32 a, UInt32 b, UInt32 c) const
{
    return _sign * ((_u[b] - _u[a]) * (_v[c] - _v[a]) - (_u[c] - _u[a]) * (_v[b] - _v[a]));
}

// Points on an edge count as inside, within the tolerance; `a`, `b`, `c` must follow the polygon's
// winding.
bool PolygonTriangulator::inside(UInt32 p, UInt32 a, UInt32 b, UInt32 c) const
{
    return turn(a, b, p) >= -_tolerance && turn(b, c, p) >= -_tolerance && turn(c, a, p) >= -_tolerance;
}

// Tests the turn at each corner; straight corners pass, and so do fewer than three corners.
bool PolygonTriangulator::isConvex() const
{
    const UInt32 count = UInt32(_u.size());
    for(UInt32 i = 0; i < count; ++i)
    {
        if(turn(i, (i + 1) % count, (i + 2) % count) < -_tolerance)
            return false;
    }
    return true;
}

// Returns three indices per triangle in the polygon's winding. Each clip removes one corner and
// adds one triangle, so n corners give n - 2 triangles: with 5, two clips and one from the final
// fan. Fewer than three give none.
std::vector<UInt32> PolygonTriangulator::triangulate() const
{
    std::vector<UInt32> left;
    for(UInt32 i = 0; i < _u.size(); ++i)
        left.push_back(i);

    std::vector<UInt32> triangles;
    while(left.size() > 3)
    {
        const SizeT count   = left.size();
        bool        clipped = false;
        for(SizeT i = 0; i < count && !clipped; ++i)
        {
            const UInt32 a = left[(i + count - 1) % count], b = left[i], c = left[(i + 1) % count];
            if(turn(a, b, c) <= _tolerance)
                continue; // reflex or flat corner: no ear
            bool empty = true;
            for(UInt32 p : left)
            {
                const bool corner    = p == a || p == b || p == c;
                // A different corner at the same place as one of the ear's, as where an outline
                // touches itself, would otherwise count as inside and block the ear.
                const bool samePlace = (_u[p] == _u[a] && _v[p] == _v[a]) || (_u[p] == _u[b] && _v[p] == _v[b]) ||
                                       (_u[p] == _u[c] && _v[p] == _v[c]);
                if(!corner && !samePlace && inside(p, a, b, c))
                {
                    empty = false;
                    break;
                }
            }
            if(!empty)
                continue;
            triangles.insert(triangles.end(), {a, b, c});
            left.erase(left.begin() + Int64(i));
            clipped = true;
        }
        if(!clipped)
            break; // self-intersecting or degenerate: fan out what is left
    }
    for(SizeT i = 1; i + 1 < left.size(); ++i)
        triangles.insert(triangles.end(), {left[0], left[i], left[i + 1]});
    return triangles;
}

} // namespace OSG
