/*
 * Computes vertices, normals and indices for simple shapes and wraps each shape in a new geometry.
 * Each maker fills positions, adds normals and indices where the shape has them, lists its
 * primitives as type and length pairs, and hands all of it to one shared assembly step. Cone and
 * cylinder walk a common ring of directions and repeat vertices wherever two surfaces need
 * different normals. The torus arc has no indices, so its vertices must be pushed in drawing
 * order.
 */
#include "OSGUGeometryMakers.h"

#include "Logger.h"
#include "OSGGeoProperties.h"
#include "OSGUMatrixHelpers.h"
#include "OSGUNodeMaking.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OSGU {

namespace {

constexpr OSG::Real32 pi = 3.1415927f;
constexpr OSG::Real32 twoPi = 6.2831855f;

// One run of primitives: its type and length.
struct Primitive
{
    OSG::UInt8 type;
    OSG::UInt32 length;
};

// Entry k here and entry k of makeLengths describe the same primitive, so both must be built from
// the same list.
OSG::GeoUInt8PropertyRecPtr makeTypes(const std::vector<Primitive>& primitives)
{
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    for (const Primitive& primitive : primitives)
        types->push_back(primitive.type);
    return types;
}

OSG::GeoUInt32PropertyRecPtr makeLengths(const std::vector<Primitive>& primitives)
{
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    for (const Primitive& primitive : primitives)
        lengths->push_back(primitive.length);
    return lengths;
}

// `count` directions in the xz plane, the first (1, 0, 0), each turned by 2 pi / count about +y
// from the one before.
std::vector<OSG::Vec3f> ringDirections(OSG::UInt16 count, const OSG::Vec3f& first = OSG::Vec3f(1, 0, 0))
{
    const OSG::Quaternion step(OSG::Vec3f(0, 1, 0), twoPi / count);
    std::vector<OSG::Vec3f> directions;
    OSG::Vec3f direction = first;
    for (OSG::UInt16 k = 0; k < count; ++k) {
        directions.push_back(direction);
        // Turning about +y leaves the y part alone, so a slanted `first`, such as the cone's side
        // normal, keeps its slope all the way round.
        direction = step.multVec(direction);
    }
    return directions;
}

// Triangles closing a ring of `count` vertices starting at `first`, as a fan.
void addCap(OSG::GeoUInt32Property* indices, OSG::UInt32 first, OSG::UInt32 count)
{
    // Testing k + 2 < count avoids the unsigned wrap of count - 2, so fewer than three vertices
    // add nothing. With first = 8 and count = 4 the triangles are 8, 10, 9 and 8, 11, 10.
    for (OSG::UInt32 k = 0; k + 2 < count; ++k) {
        indices->push_back(first);
        indices->push_back(first + k + 2);
        indices->push_back(first + k + 1);
    }
}

// Without indices the primitives consume the vertices in stored order, so their lengths must then
// add up to the vertex count. Null normals or indices are simply left unset.
OSG::GeometryTransitPtr assemble(OSG::GeoVectorProperty* positions, OSG::GeoVectorProperty* normals,
                                 OSG::GeoIntegralProperty* indices, const std::vector<Primitive>& primitives)
{
    OSG::GeometryTransitPtr geometry = OSG::Geometry::create();
    OSG::GeoUInt8PropertyRecPtr types = makeTypes(primitives);
    OSG::GeoUInt32PropertyRecPtr lengths = makeLengths(primitives);
    geometry->setPositions(positions);
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    if (indices)
        geometry->setIndices(indices);
    if (normals)
        geometry->setNormals(normals);
    return geometry;
}

} // namespace

OSG::GeometryTransitPtr makeIndexedConeGeo(OSG::Real32 height, OSG::Real32 radius, OSG::UInt16 sides, bool bottomCap)
{
    const OSG::UInt16 res = NodeMaking::clampResolution(sides);
    const OSG::Real32 rad = std::fabs(radius);
    // A negative height puts the apex below the base; this sign then flips the vertical part of
    // the normals.
    const OSG::Real32 s = height < 0 ? -1.0f : 1.0f;
    const OSG::Real32 delta = twoPi / res;
    const std::vector<OSG::Vec3f> ring = ringDirections(res);

    // Vertices lie in blocks of res: base ring from 0, apex copies from res, cap ring from 2 *
    // res. The apex is repeated so that each side has its own normal there, and the cap repeats
    // the base ring because its normals point along the axis. The normals below must follow the
    // same order.
    OSG::GeoVec3fPropertyRecPtr positions = OSG::GeoVec3fProperty::create();
    for (const OSG::Vec3f& direction : ring)
        positions->push_back(direction * rad);
    for (OSG::UInt16 k = 0; k < res; ++k)
        positions->push_back(OSG::Vec3f(0, height, 0));
    if (bottomCap)
        for (const OSG::Vec3f& direction : ring)
            positions->push_back(direction * rad);

    // A flat cone of no size has no slope: its side normal stays zero instead of NaN.
    const OSG::Real32 alpha = rad == 0 && height == 0 ? 0.0f : std::atan(rad / height);
    // Perpendicular to the slope: height 3 and radius 4 give cos 0.6 and sin 0.8, hence (0.6, 0.8,
    // 0). The absolute values keep it pointing outwards when a negative height makes alpha
    // negative.
    const OSG::Vec3f side =
        normalized(OSG::Vec3f(std::fabs(std::cos(alpha)) * rad, s * std::fabs(std::sin(alpha)) * rad, 0));
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    for (const OSG::Vec3f& normal : ringDirections(res, side))
        normals->push_back(normal);
    // Side i spans directions i and i + 1, so its apex normal is turned by half a step to lie
    // midway between them.
    const OSG::Vec3f apexFirst = OSG::Quaternion(OSG::Vec3f(0, 1, 0), delta / 2).multVec(side);
    for (const OSG::Vec3f& normal : ringDirections(res, apexFirst))
        normals->push_back(normal);
    if (bottomCap)
        for (OSG::UInt16 k = 0; k < res; ++k)
            normals->push_back(OSG::Vec3f(0, -s, 0));

    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    // The modulo joins the last side to the first base vertex: with res = 4, side 3 is 3, 0, 7.
    for (OSG::UInt32 i = 0; i < res; ++i) {
        indices->push_back(i);
        indices->push_back((i + 1) % res);
        indices->push_back(res + i);
    }
    if (bottomCap)
        addCap(indices, 2u * res, res);
    return assemble(positions, normals, indices, {{GL_TRIANGLES, static_cast<OSG::UInt32>(indices->size())}});
}

OSG::GeometryTransitPtr makeIndexedCylinderGeo(OSG::Real32 height, OSG::Real32 radius, OSG::UInt16 sides, bool topCap,
                                               bool bottomCap, bool centred)
{
    const OSG::UInt16 res = NodeMaking::clampResolution(sides);
    const OSG::Real32 rad = std::fabs(radius);
    const OSG::Real32 s = height < 0 ? -1.0f : 1.0f;
    const OSG::Vec3f bottom(0, centred ? -height * 0.5f : 0.0f, 0);
    const OSG::Vec3f top(0, centred ? height * 0.5f : height, 0);
    const std::vector<OSG::Vec3f> ring = ringDirections(res);

    OSG::GeoVec3fPropertyRecPtr positions = OSG::GeoVec3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    // Appends res positions only; the matching res normals are added separately, because side and
    // cap rings share positions but not normals. Both lists must stay equal in length and order.
    auto addRing = [&](const OSG::Vec3f& centre) {
        for (const OSG::Vec3f& direction : ring)
            positions->push_back(centre + direction * rad);
    };
    addRing(bottom);
    addRing(top);
    // One pass for the bottom ring and one for the top; the horizontal directions serve as
    // normals, which shades the side smoothly.
    for (int pass = 0; pass < 2; ++pass)
        for (const OSG::Vec3f& direction : ring)
            normals->push_back(direction);
    if (bottomCap) {
        addRing(bottom);
        for (OSG::UInt16 k = 0; k < res; ++k)
            normals->push_back(OSG::Vec3f(0, -s, 0));
    }
    if (topCap) {
        addRing(top);
        for (OSG::UInt16 k = 0; k < res; ++k)
            normals->push_back(OSG::Vec3f(0, s, 0));
    }

    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 i = 0; i < res; ++i) {
        const OSG::UInt32 j = (i + 1) % res;
        // Two triangles per side. With res = 4, side 3 has j = 0 and gives 3, 0, 7 and 0, 4, 7.
        for (OSG::UInt32 index : {i, j, res + i, j, res + j, res + i})
            indices->push_back(index);
    }
    if (bottomCap)
        addCap(indices, 2u * res, res);
    // The top cap's ring comes after the bottom cap's if there is one: with res = 4 it starts at
    // 12, otherwise at 8.
    if (topCap)
        addCap(indices, (bottomCap ? 3u : 2u) * res, res);
    return assemble(positions, normals, indices, {{GL_TRIANGLES, static_cast<OSG::UInt32>(indices->size())}});
}

OSG::GeometryTransitPtr makeTorusArcGeo(OSG::Real32 majorRadius, OSG::Real32 tubeRadius, OSG::UInt16 arcResolution,
                                        OSG::UInt16 tubeResolution, OSG::Real32 angle, bool startCap, bool endCap)
{
    const OSG::Real32 R = std::fabs(majorRadius);
    // Limiting the tube to the major radius keeps R + r * cos(theta) from going negative, so the
    // tube cannot cross the z axis.
    const OSG::Real32 r = R <= std::fabs(tubeRadius) ? R : std::fabs(tubeRadius);
    const OSG::Real32 phi = std::clamp(angle, 0.0f, twoPi);
    const OSG::UInt16 a = NodeMaking::clampResolution(arcResolution);
    const OSG::UInt16 b = NodeMaking::clampResolution(tubeResolution);
    // A full turn has 2 * a segments and a part proportionally fewer, rounded down. With a = 16
    // and an angle of 1.6, 8.15 becomes 8.
    const OSG::UInt32 segments = static_cast<OSG::UInt32>(phi / twoPi * 2 * a);

    OSG::GeoVec3fPropertyRecPtr positions = OSG::GeoVec3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    if (segments == 0) // no segment to step along: nothing to draw
        return assemble(positions, normals, nullptr, {});

    // Dividing by the rounded count makes the steps cover the whole angle again: 1.6 / 8 = 0.2.
    // Zero segments must have returned before this division.
    const OSG::Real32 dPhi = phi / segments;
    const OSG::Real32 dTheta = twoPi / b;
    // psi turns about the z axis and theta round the tube; theta = 0 is the outer rim and pi / 2
    // the side towards +z.
    auto point = [&](OSG::Real32 psi, OSG::Real32 theta) {
        const OSG::Real32 distance = R + r * std::cos(theta);
        return OSG::Vec3f(distance * std::cos(psi), distance * std::sin(psi), r * std::sin(theta));
    };
    auto tubeNormal = [](OSG::Real32 psi, OSG::Real32 theta) {
        return OSG::Vec3f(std::cos(theta) * std::cos(psi), std::cos(theta) * std::sin(psi), std::sin(theta));
    };
    auto addCapRing = [&](OSG::Real32 psi, const OSG::Vec3f& normal) {
        OSG::Real32 theta = 0;
        for (OSG::UInt16 k = 0; k < b; ++k) {
            theta += dTheta;
            positions->push_back(point(psi, theta));
            normals->push_back(normal);
        }
    };

    // Primitives must be listed in the order in which their vertices are pushed: start cap, tube,
    // end cap.
    std::vector<Primitive> primitives;
    if (startCap) {
        // The arc leaves +x towards +y, so the outward normal at its start is -y.
        addCapRing(0, OSG::Vec3f(0, -1, 0));
        primitives.push_back({GL_POLYGON, b});
    }
    OSG::Real32 psi0 = 0;
    for (OSG::UInt32 segment = 0; segment < segments; ++segment) {
        const OSG::Real32 psi1 = psi0 + dPhi;
        OSG::Real32 theta = 0;
        // One pair more than b repeats the first tube angle and closes the tube. theta restarts in
        // each segment, so the ring at psi1 gets the same points as the next segment's ring at
        // psi0 and no gap opens.
        for (OSG::UInt32 k = 0; k <= b; ++k) {
            theta += dTheta;
            positions->push_back(point(psi0, theta));
            normals->push_back(tubeNormal(psi0, theta));
            positions->push_back(point(psi1, theta));
            normals->push_back(tubeNormal(psi1, theta));
        }
        psi0 = psi1;
    }
    // All segments form one strip: 8 segments with b = 8 give 8 * 2 * 9 = 144 vertices.
    primitives.push_back({GL_QUAD_STRIP, segments * 2 * (b + 1u)});
    if (endCap) {
        addCapRing(segments * dPhi, OSG::Vec3f(-std::sin(phi), std::cos(phi), 0));
        primitives.push_back({GL_POLYGON, b});
    }
    return assemble(positions, normals, nullptr, primitives);
}

OSG::GeometryTransitPtr makeBorderedLatLongEllipsoidGeo(OSG::Int32 latres, OSG::Int32 longres,
                                                        OSG::Real32 rSemiMajorAxis, OSG::Real32 rSemiMinorAxis)
{
    // Resolutions beyond 65534 would overflow the index range of a band and ask for billions of
    // vertices.
    constexpr OSG::Int32 maxResolution = 65534;
    if (rSemiMajorAxis <= 0 || rSemiMinorAxis <= 0 || latres < 4 || longres < 4 || latres > maxResolution
        || longres > maxResolution) {
        VLOG_ERROR << "makeBorderedLatLongEllipsoidGeo: illegal parameters "
                   << "latres=" << latres << ", longres=" << longres << ", rSemiMajorAxis=" << rSemiMajorAxis
                   << ", rSemiMinorAxis=" << rSemiMinorAxis;
        return OSG::GeometryTransitPtr();
    }
    const OSG::Real32 latDelta = pi / latres;
    const OSG::Real32 longDelta = twoPi / longres;
    // Squared eccentricity: axes 2 and 1 give (4 - 1) / 4 = 0.75. A minor axis longer than the
    // major one makes it negative, which still leaves a positive value under the root below.
    const OSG::Real32 e2 =
        (rSemiMajorAxis * rSemiMajorAxis - rSemiMinorAxis * rSemiMinorAxis) / (rSemiMajorAxis * rSemiMajorAxis);

    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    OSG::GeoVec2fPropertyRecPtr texCoords = OSG::GeoVec2fProperty::create();
    OSG::Real32 theta = -pi / 2;
    for (OSG::Int32 i = 0; i <= latres; ++i, theta += latDelta) {
        const OSG::Real32 sinTheta = std::sin(theta), cosTheta = std::cos(theta);
        // theta is the latitude of the surface normal, not of the position vector. With axes 2 and
        // 1, n is 2 at the equator and 4 at a pole, where y = 0.25 * 4 = 1, the minor axis.
        const OSG::Real32 n = rSemiMajorAxis / std::sqrt(1 - e2 * sinTheta * sinTheta);
        OSG::Real32 lambda = -pi;
        // The last column repeats the positions of the first so that the texture coordinate can
        // reach 1 at the seam.
        for (OSG::Int32 j = 0; j <= longres; ++j, lambda += longDelta) {
            const OSG::Real32 sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
            normals->push_back(OSG::Vec3f(sinLambda * cosTheta, sinTheta, cosLambda * cosTheta));
            positions->push_back(
                OSG::Pnt3f(n * cosTheta * sinLambda, (1 - e2) * n * sinTheta, n * cosTheta * cosLambda));
            texCoords->push_back(
                OSG::Vec2f(static_cast<OSG::Real32>(j) / longres, static_cast<OSG::Real32>(i) / latres));
        }
    }

    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    std::vector<Primitive> primitives;
    const OSG::UInt32 rowLength = static_cast<OSG::UInt32>(longres) + 1;
    // Each band zigzags between columns j and j + 1 from the -y pole to the +y pole. With both
    // resolutions 4, a row has 5 vertices and band 1 visits 1, 2, 6, 7 and so on to 21, 22, which
    // makes 2 * 4 + 2 = 10 indices.
    for (OSG::UInt32 j = 0; j < static_cast<OSG::UInt32>(longres); ++j) {
        for (OSG::UInt32 i = 0; i <= static_cast<OSG::UInt32>(latres); ++i) {
            indices->push_back(i * rowLength + j);
            indices->push_back(i * rowLength + j + 1);
        }
        primitives.push_back({GL_LINE_STRIP, 2u * static_cast<OSG::UInt32>(latres) + 2});
    }
    OSG::GeometryTransitPtr geometry = assemble(positions, normals, indices, primitives);
    geometry->setTexCoords(texCoords);
    return geometry;
}

OSG::GeometryTransitPtr makeCircleGeo(OSG::Real32 radius)
{
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 i = 0; i < 360; ++i) {
        const OSG::Real32 a = static_cast<OSG::Real32>(i) * 2 * pi / 360;
        positions->push_back(OSG::Pnt3f(radius * std::cos(a), 0, radius * std::sin(a)));
        indices->push_back(i);
    }
    // Returning to vertex 0 closes the circle, so 360 points need 361 indices.
    indices->push_back(0u);
    return assemble(positions, nullptr, indices, {{GL_LINE_STRIP, 361}});
}

OSG::GeometryTransitPtr makeRingGeo(OSG::Real32 radius1, OSG::Real32 radius2)
{
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 i = 0; i < 360; ++i) {
        const OSG::Real32 a = static_cast<OSG::Real32>(i) * 2 * pi / 360;
        // Each degree adds a pair, radius2 at the even index and radius1 at the odd one. For
        // positive radii the triangles run counter-clockwise seen from +y when radius1 is the
        // larger, clockwise when radius2 is.
        positions->push_back(OSG::Pnt3f(radius2 * std::sin(a), 0, radius2 * std::cos(a)));
        positions->push_back(OSG::Pnt3f(radius1 * std::sin(a), 0, radius1 * std::cos(a)));
    }
    for (OSG::UInt32 i = 0; i < 720; ++i)
        indices->push_back(i);
    // Repeating the first pair closes the ring: 722 strip indices give 720 triangles.
    indices->push_back(0u);
    indices->push_back(1u);
    return assemble(positions, nullptr, indices, {{GL_TRIANGLE_STRIP, 722}});
}

} // namespace OSGU
