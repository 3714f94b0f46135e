// The round makers: cone, cylinder, torus and the two spheres.
#include "OSGSimpleGeometry.h"

#include "OSGSimpleGeoBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace OSG
{

namespace
{
// Around the y axis, angle 0 on +z, growing towards +x.
Vec3f radial(Real32 angle)
{
    return Vec3f(std::sin(angle), 0.f, std::cos(angle));
}

// A frustum along y from -height/2 (radius `bottom` > 0) to +height/2 (radius `top`);
// a top radius of 0 makes a cone tip. Caps are polygons.
GeometryTransitPtr makeFrustum(const char* maker, Real32 height, Real32 top, Real32 bottom, UInt16 sides, bool doSide,
                               bool doTop, bool doBottom)
{
    const Real64 vertices = 3 * (Real64(sides) + 1);
    // A top radius of 0 is allowed because it selects the cone tip, while the bottom must be above
    // 0. The test also keeps the step below from being divided by 0 sides.
    if(!SimpleGeoBuilder::accept(maker, sides >= 3 && height > 0 && top >= 0 && bottom > 0, vertices))
        return GeometryTransitPtr();

    SimpleGeoBuilder builder((UInt64(vertices)));
    const Real32     half = height / 2, step = 2.f * Pi / Real32(sides);
    // The side's normal leans by the difference of the radii.
    auto sideNormal = [&](Real32 angle) {
        // Up the slope the radius changes by top - bottom over the height, and (height, bottom -
        // top) is perpendicular to that. A cone of height 4 and base radius 3 gives (4, 3),
        // normalised to 0.8 outwards and 0.6 up; equal radii give a horizontal normal.
        Vec3f n = radial(angle) * height + Vec3f(0.f, bottom - top, 0.f);
        n.normalize();
        return n;
    };

    if(doSide && top > 0)
    {
        builder.begin(GL_TRIANGLE_STRIP);
        // One column more than there are sides: the seam needs its position twice, with texture
        // coordinate u 0 and with u 1.
        for(UInt32 i = 0; i <= sides; ++i)
        {
            // The modulo brings the last column back to angle 0, so it meets the first exactly and
            // not just within the rounding of sine and cosine.
            const Real32 a = Real32(i % sides) * step, u = Real32(i) / Real32(sides);
            builder.add(builder.vertex(Pnt3f(0, half, 0) + radial(a) * top, sideNormal(a), Vec2f(u, 1)));
            builder.add(builder.vertex(Pnt3f(0, -half, 0) + radial(a) * bottom, sideNormal(a), Vec2f(u, 0)));
        }
    }
    else if(doSide)
    {
        // A tip: one apex vertex per side, with the normal of the side's middle.
        std::vector<UInt32> base;
        // base gets sides + 1 entries so that base[i + 1] below exists for the last side.
        for(UInt32 i = 0; i <= sides; ++i)
        {
            const Real32 a = Real32(i % sides) * step;
            base.push_back(builder.vertex(Pnt3f(0, -half, 0) + radial(a) * bottom, sideNormal(a),
                                          Vec2f(Real32(i) / Real32(sides), 0)));
        }
        builder.begin(GL_TRIANGLES);
        for(UInt32 i = 0; i < sides; ++i)
        {
            // Half a step on from the side's first base vertex. With 4 sides, side 0 takes the
            // normal at 45 degrees and u = 0.125 for its apex.
            const Real32 a = (Real32(i) + 0.5f) * step;
            builder.add(builder.vertex(Pnt3f(0, half, 0), sideNormal(a), Vec2f((Real32(i) + 0.5f) / Real32(sides), 1)));
            builder.add(base[i]);
            builder.add(base[i + 1]);
        }
    }

    // Caps counter-clockwise seen from outside: growing angles on top, falling below.
    auto cap = [&](Real32 y, Real32 radius, Real32 facing) {
        builder.begin(GL_POLYGON);
        for(UInt32 k = 0; k < sides; ++k)
        {
            // With 4 sides, k = 0, 1, 2, 3 becomes i = 0, 3, 2, 1 for the bottom; the modulo turns
            // the initial 4 into 0.
            const UInt32 i = facing > 0 ? k : (sides - k) % sides;
            const Vec3f  r = radial(Real32(i) * step);
            // The caps need vertices of their own because their normal points along y, unlike the
            // side's. The texture's v changes sign with the facing, so the image is not mirrored
            // on either cap.
            builder.add(builder.vertex(Pnt3f(0, y, 0) + r * radius, Vec3f(0, facing, 0),
                                       Vec2f(0.5f + 0.5f * r[0], 0.5f - 0.5f * facing * r[2])));
        }
    };
    // With a top radius of 0 the cap would shrink to a point, so doTop has no effect then.
    if(doTop && top > 0)
        cap(half, top, 1.f);
    if(doBottom && bottom > 0)
        cap(-half, bottom, -1.f);
    return builder.finish();
}

Vec2f sphereTexCoord(const Vec3f& n)
{
    // Rounding can leave n[1] slightly outside -1 .. 1, where asin gives NaN, hence the clamp. +z
    // maps to (0.5, 0.5) and +x to (0.75, 0.5).
    return Vec2f(0.5f + std::atan2(n[0], n[2]) / (2.f * Pi), 0.5f + std::asin(osgClamp(-1.f, n[1], 1.f)) / Pi);
}
} // namespace

GeometryTransitPtr makeConeGeo(Real32 height, Real32 botradius, UInt16 sides, bool doSide, bool doBottom)
{
    return makeFrustum("makeCone", height, 0.f, botradius, sides, doSide, false, doBottom);
}

GeometryTransitPtr makeCylinderGeo(Real32 height, Real32 radius, UInt16 sides, bool doSide, bool doTop, bool doBottom)
{
    return makeFrustum("makeCylinder", height, radius > 0 ? radius : 0.f, radius, sides, doSide, doTop, doBottom);
}

GeometryTransitPtr makeTorusGeo(Real32 innerRadius, Real32 outerRadius, UInt16 sides, UInt16 rings)
{
    const Real64 vertices = (Real64(sides) + 1) * (Real64(rings) + 1);
    if(!SimpleGeoBuilder::accept("makeTorus", sides >= 3 && rings >= 3 && innerRadius > 0 && outerRadius > 0, vertices))
        return GeometryTransitPtr();

    SimpleGeoBuilder builder((UInt64(vertices)));
    for(UInt32 a = 0; a <= rings; ++a)
    {
        // theta goes around the z axis, phi around the tube. The modulo in both makes the last
        // ring and the last step repeat the first positions exactly, while their texture
        // coordinates reach 1.
        const Real32 theta = 2.f * Pi * Real32(a % rings) / Real32(rings);
        for(UInt32 b = 0; b <= sides; ++b)
        {
            const Real32 phi = 2.f * Pi * Real32(b % sides) / Real32(sides);
            const Vec3f  n(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
            // Distance from the z axis: with outerRadius 3 and innerRadius 1 it goes from 4 at phi
            // 0 to 2 at phi Pi.
            const Real32 d = outerRadius + innerRadius * std::cos(phi);
            builder.vertex(Pnt3f(d * std::cos(theta), d * std::sin(theta), innerRadius * std::sin(phi)), n,
                           Vec2f(Real32(a) / Real32(rings), Real32(b) / Real32(sides)));
        }
    }
    for(UInt32 a = 0; a < rings; ++a)
    {
        builder.begin(GL_TRIANGLE_STRIP);
        for(UInt32 b = 0; b <= sides; ++b)
        {
            // A ring holds sides + 1 vertices, so step b of ring a has index a * (sides + 1) + b.
            // This order faces outwards: at a = b = 0 the next ring lies towards +y and the next
            // step towards +z, and y cross z is the normal +x.
            builder.add(a * (sides + 1u) + b);
            builder.add((a + 1) * (sides + 1u) + b);
        }
    }
    return builder.finish();
}

GeometryTransitPtr makeLatLongSphereGeo(UInt16 latres, UInt16 longres, Real32 radius)
{
    const Real64 vertices = (Real64(latres) + 1) * (Real64(longres) + 1);
    if(!SimpleGeoBuilder::accept("makeLatLongSphere", latres >= 2 && longres >= 3 && radius > 0, vertices))
        return GeometryTransitPtr();

    SimpleGeoBuilder builder((UInt64(vertices)));
    for(UInt32 i = 0; i <= latres; ++i)
    {
        const Real32 theta = -Pi / 2 + Pi * Real32(i) / Real32(latres);
        for(UInt32 j = 0; j <= longres; ++j)
        {
            const Real32 lambda = 2.f * Pi * Real32(j % longres) / Real32(longres);
            const Vec3f  n      = radial(lambda) * std::cos(theta) + Vec3f(0, std::sin(theta), 0);
            // The unit normal times the radius is the position. The rows at the poles hold longres
            // + 1 vertices in practically one place, which differ in their texture u.
            builder.vertex(Pnt3f(0, 0, 0) + n * radius, n,
                           Vec2f(Real32(j) / Real32(longres), Real32(i) / Real32(latres)));
        }
    }
    for(UInt32 i = 0; i < latres; ++i)
    {
        builder.begin(GL_TRIANGLE_STRIP);
        for(UInt32 j = 0; j <= longres; ++j)
        {
            builder.add((i + 1) * (longres + 1u) + j);
            builder.add(i * (longres + 1u) + j);
        }
    }
    return builder.finish();
}

GeometryTransitPtr makeSphereGeo(UInt16 depth, Real32 radius)
{
    // Real64 keeps a large depth from wrapping to a small count: the power becomes huge or
    // infinite and accept refuses it. Depth 1 gives 42, the 12 corners plus a middle for each of
    // the 30 edges.
    const Real64 vertices = 10. * std::pow(4., Real64(depth)) + 2.;
    if(!SimpleGeoBuilder::accept("makeSphere", radius > 0, vertices))
        return GeometryTransitPtr();

    // The icosahedron: corners at (0, +-1, +-g) and its cyclic permutations.
    const Real32       g = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<Vec3f> corners;
    for(UInt32 axis = 0; axis < 3; ++axis)
        for(Real32 s1 : {-1.f, 1.f})
            for(Real32 s2 : {-g, g})
            {
                Vec3f v;
                v[axis]           = 0.f;
                v[(axis + 1) % 3] = s1;
                v[(axis + 2) % 3] = s2;
                v.normalize();
                corners.push_back(v);
            }
    // Its faces are the triples of mutually nearest corners, turned to face outwards.
    Real32 edge2 = 4.f;
    // The corners are alike, so the nearest neighbour of corner 0 gives the edge length. The start
    // value 4 is the largest squared distance on a unit sphere.
    for(UInt32 b = 1; b < 12; ++b)
        edge2 = std::min(edge2, (corners[0] - corners[b]).squareLength());
    // The squared edge is about 1.106 and the next larger squared distance about 2.894, so the
    // bound of about 1.658 separates them despite rounding.
    auto adjacent = [&](UInt32 a, UInt32 b) { return (corners[a] - corners[b]).squareLength() < 1.5f * edge2; };
    std::vector<std::array<UInt32, 3>> faces;
    for(UInt32 a = 0; a < 12; ++a)
        for(UInt32 b = a + 1; b < 12; ++b)
            for(UInt32 c = b + 1; c < 12; ++c)
                if(adjacent(a, b) && adjacent(b, c) && adjacent(a, c))
                {
                    // The origin lies inside, so a face looks outwards when its normal agrees with
                    // the direction of one of its corners; otherwise b and c change places.
                    const Vec3f n = (corners[b] - corners[a]).cross(corners[c] - corners[a]);
                    faces.push_back(n.dot(corners[a]) > 0 ? std::array<UInt32, 3>{a, b, c}
                                                          : std::array<UInt32, 3>{a, c, b});
                }

    // Split each triangle in four, sharing the new middle vertices between neighbours.
    for(UInt16 level = 0; level < depth; ++level)
    {
        std::map<std::pair<UInt32, UInt32>, UInt32> middles;
        auto                                        middle = [&](UInt32 a, UInt32 b) {
            // Two neighbours run along their common edge in opposite directions; ordering the pair
            // gives them the same key and so the same middle vertex.
            const auto key   = std::make_pair(std::min(a, b), std::max(a, b));
            auto       found = middles.find(key);
            if(found != middles.end())
                return found->second;
            // The middle of an edge lies inside the sphere and is pushed out to length 1. m is a
            // separate value, so push_back may move the storage of corners.
            Vec3f m = corners[a] + corners[b];
            m.normalize();
            corners.push_back(m);
            return middles[key] = UInt32(corners.size() - 1);
        };
        std::vector<std::array<UInt32, 3>> finer;
        finer.reserve(faces.size() * 4);
        for(const auto& f : faces)
        {
            const UInt32 ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            // Three triangles at the corners and one in the middle, all in the winding of f.
            finer.push_back({f[0], ab, ca});
            finer.push_back({ab, f[1], bc});
            finer.push_back({ca, bc, f[2]});
            finer.push_back({ab, bc, ca});
        }
        faces.swap(finer);
    }

    SimpleGeoBuilder builder((UInt64(vertices)));
    // The builder is still empty, so corner i becomes vertex i and the faces serve as indices
    // unchanged.
    for(const Vec3f& n : corners)
        builder.vertex(Pnt3f(0, 0, 0) + n * radius, n, sphereTexCoord(n));
    builder.begin(GL_TRIANGLES);
    for(const auto& f : faces)
        for(UInt32 v : f)
            builder.add(v);
    return builder.finish();
}

} // namespace OSG
