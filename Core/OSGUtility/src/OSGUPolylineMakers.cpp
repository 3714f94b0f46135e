/*
 * Turns a list of points into quad-strip geometry. frameOf first derives a direction and a tangent
 * for each point; the ribbon then gets two vertices per point across the tangent, and the tube a
 * ring of vertices swept from point to point. Positions, normals and, where used, vertex colours
 * are filled in parallel and addressed by one index list, which the types and lengths cut into
 * strips, so all of them must stay in step.
 */
#include "OSGUPolylineMakers.h"

#include "Logger.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGSimpleMaterial.h"
#include "OSGUMatrixHelpers.h"

#include <cmath>

namespace OSGU {

namespace {

// Directions of the segments (the last point repeats the last segment's) and the tangents: the
// bisector of the two segments meeting at an inner point.
struct PolylineFrame
{
    // One entry per point; entry i leads from point i to point i + 1.
    std::vector<OSG::Vec3f> directions;
    // One entry per point; an inner one is zero where the polyline turns straight back, because
    // the two directions cancel.
    std::vector<OSG::Vec3f> tangents;
};

// Needs at least two points, or there is no last direction to repeat. For (0,0,0), (1,0,0),
// (1,1,0) the directions are (1,0,0), (0,1,0), (0,1,0) and the tangents (1,0,0), (0.707,0.707,0),
// (0,1,0).
PolylineFrame frameOf(const std::vector<OSG::Pnt3f>& points)
{
    const std::size_t n = points.size();
    PolylineFrame frame;
    for (std::size_t i = 0; i + 1 < n; ++i)
        frame.directions.push_back(normalized(points[i + 1] - points[i]));
    frame.directions.push_back(frame.directions.back());
    frame.tangents.push_back(normalized(frame.directions[0]));
    for (std::size_t i = 1; i + 1 < n; ++i)
        frame.tangents.push_back(normalized(frame.directions[i] + frame.directions[i - 1]));
    frame.tangents.push_back(frame.directions[n - 2]);
    return frame;
}

// The list is used per point or not at all: with three values for four points, each point gets the
// first value. The list must not be empty.
template <class T>
const T& perPointOrFirst(const std::vector<T>& values, std::size_t i, std::size_t pointCount)
{
    return values.size() >= pointCount ? values[i] : values.front();
}

OSG::NodeTransitPtr nodeWith(OSG::Geometry* geometry)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(geometry);
    return node;
}

} // namespace

OSG::NodeTransitPtr makeRibbon(const std::vector<OSG::Pnt3f>& points, const std::vector<OSG::Color3f>& colors,
                               const std::vector<OSG::Vec3f>& normals, OSG::Real32 width)
{
    const std::size_t n = points.size();
    if (n < 2)
        return OSG::NodeTransitPtr();
    if (colors.empty() || normals.empty()) {
        VLOG_WARN << "OSGU::makeRibbon: A ribbon needs at least one colour and one normal.";
        return OSG::NodeTransitPtr();
    }
    const PolylineFrame frame = frameOf(points);
    const OSG::Real32 halfWidth = width * 0.5f;
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoPnt3fPropertyRecPtr vertexNormals = OSG::GeoPnt3fProperty::create();
    OSG::GeoColor3fPropertyRecPtr vertexColors = OSG::GeoColor3fProperty::create();
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (std::size_t i = 0; i < n; ++i) {
        const OSG::Vec3f& normal = perPointOrFirst(normals, i, n);
        const OSG::Color3f& color = perPointOrFirst(colors, i, n);
        // The side vector is perpendicular to both tangent and normal. A tangent along x, a normal
        // along z and a width of 2 give (0, -1, 0), so the first vertex lies at y + 1 and the
        // second at y - 1. A normal parallel to the tangent gives a zero vector, and both vertices
        // fall on the point.
        const OSG::Vec3f side = normalized(frame.tangents[i].cross(normal)) * halfWidth;
        positions->push_back(points[i] - side);
        positions->push_back(points[i] + side);
        for (int k = 0; k < 2; ++k) {
            vertexColors->push_back(color);
            vertexNormals->push_back(OSG::Pnt3f(normalized(normal)));
            // Matches the order in which the two positions were pushed, so point 3 owns vertices 6
            // and 7.
            indices->push_back(static_cast<OSG::UInt32>(2 * i + k));
        }
    }
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(static_cast<OSG::UInt8>(GL_QUAD_STRIP));
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    lengths->push_back(static_cast<OSG::UInt32>(2 * n));

    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    geometry->setColors(vertexColors);
    geometry->setIndices(indices);
    geometry->setNormals(vertexNormals);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    geometry->setMaterial(material);
    return nodeWith(geometry);
}

OSG::NodeTransitPtr makeTube(const std::vector<OSG::Pnt3f>& points, const std::vector<OSG::Color3f>& colors,
                             OSG::Real32 radius, OSG::UInt32 sides)
{
    const std::size_t n = points.size();
    if (n < 2)
        return OSG::NodeTransitPtr();
    if (sides == 0) {
        VLOG_WARN << "OSGU::makeTube: A tube needs at least one side.";
        return OSG::NodeTransitPtr();
    }
    const PolylineFrame frame = frameOf(points);
    const bool perVertexColors = colors.size() >= n;

    // Ring 0 around the first point, then each ring carried along its segment onto the bisecting
    // plane at the next point.
    std::vector<OSG::Pnt3f> ring;
    // Perpendicular to the first segment, so turning it about that segment draws a ring square to
    // it.
    const OSG::Vec3f start = getPerpendicularVector(frame.directions[0]) * radius;
    for (OSG::UInt32 j = 0; j < sides; ++j) {
        // With four sides the angles are 0, 90, 180 and 270 degrees; the full turn is not
        // repeated, since the index list closes the ring.
        const OSG::Real32 angle = static_cast<OSG::Real32>(j) / sides * 2 * 3.1415927f;
        ring.push_back(points[0] + OSG::Quaternion(frame.directions[0], angle).multVec(start));
    }
    std::vector<OSG::Pnt3f> vertices = ring;
    for (std::size_t i = 1; i < n; ++i) {
        const OSG::Vec3f& d = frame.directions[i - 1];
        const OSG::Vec3f& t = frame.tangents[i];
        // The cosine between the segment and the normal of the next ring's plane: 1 on a straight
        // run, 0.707 at a right-angled bend. It is the divisor below, so values near zero have to
        // be turned away first.
        const OSG::Real32 slope = d.dot(t);
        if (std::fabs(slope) < 1e-6f) {
            VLOG_WARN << "OSGU::makeTube: The polyline turns back on itself or has a zero-length segment at point " << i
                      << "; no tube made.";
            return OSG::NodeTransitPtr();
        }
        // Slides each vertex along the segment until it lies in the plane through the point with
        // normal t. With d (1,0,0), t (0.707,0.707,0) and the point (1,0,0), the vertex (0,0.5,0)
        // moves by 0.5 and (0,-0.5,0) by 1.5, which makes the inner side of the bend shorter. The
        // ring is changed in place because the next segment starts from it.
        for (OSG::Pnt3f& v : ring)
            v = v + d * (t.dot(points[i] - v) / slope);
        vertices.insert(vertices.end(), ring.begin(), ring.end());
    }

    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoPnt3fPropertyRecPtr normals = OSG::GeoPnt3fProperty::create();
    OSG::GeoColor3fPropertyRecPtr vertexColors = perVertexColors ? OSG::GeoColor3fProperty::create() : nullptr;
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        // Rings are stored one after another, so the quotient is the point a vertex belongs to;
        // with four sides, vertex 9 is on ring 2.
        const std::size_t i = k / sides;
        positions->push_back(vertices[k]);
        normals->push_back(OSG::Pnt3f(normalized(vertices[k] - points[i])));
        if (vertexColors)
            vertexColors->push_back(colors[i]);
    }
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 i = 0; i + 1 < n; ++i) {
        // Runs one step past the last side, and the remainder brings it back to the ring's first
        // vertex to close the strip. With four sides the first strip is 0 4, 1 5, 2 6, 3 7, 0 4:
        // ten indices, the 2 * sides + 2 given as its length.
        for (OSG::UInt32 k = 0; k <= sides; ++k) {
            indices->push_back(i * sides + k % sides);
            indices->push_back(i * sides + k % sides + sides);
        }
        types->push_back(static_cast<OSG::UInt8>(GL_QUAD_STRIP));
        lengths->push_back(2 * sides + 2);
    }

    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    if (vertexColors)
        geometry->setColors(vertexColors);
    geometry->setIndices(indices);
    geometry->setNormals(normals);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    // Too few colours for the points means no vertex colours, and the first one then colours the
    // whole tube through the material.
    if (!vertexColors && !colors.empty())
        material->setDiffuse(colors.front());
    geometry->setMaterial(material);
    return nodeWith(geometry);
}

} // namespace OSGU
