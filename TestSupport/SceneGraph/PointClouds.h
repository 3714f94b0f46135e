// Point clouds for the tests of the point-cloud stages and of the views that show them:
// clouds sampled from a sphere and a plane, drawn as unlit GL_POINTS in their colours.
#pragma once

#include "GLTestScenes.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace StagesmithTest
{

struct CloudPoint
{
    OSG::Pnt3f   position;
    OSG::Color3f color;
};

// A node drawing the points as GL_POINTS with their colours, unlit.
inline OSG::NodeTransitPtr makeCloudNode(const std::vector<CloudPoint>& points)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr   positions = GeoPnt3fProperty::create();
    GeoColor3fPropertyRecPtr colors    = GeoColor3fProperty::create();
    for(const CloudPoint& p : points)
    {
        positions->push_back(p.position);
        colors->push_back(p.color);
    }
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_POINTS));
    lengths->push_back(UInt32(points.size()));
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setColors(colors);
    SimpleMaterialRecPtr material = OSGTest::unlitMaterial(Color3f(1.f, 1.f, 1.f));
    geo->setMaterial(material);
    return OSGTest::makeNodeWith(geo.get());
}

// `count` points spread evenly over a sphere (Fibonacci lattice).
inline std::vector<CloudPoint> spherePoints(int count, float radius, const OSG::Color3f& color)
{
    std::vector<CloudPoint> points;
    const float             golden = 2.39996323f;
    for(int i = 0; i < count; ++i)
    {
        const float y = 1.f - 2.f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float r = std::sqrt(std::max(0.f, 1.f - y * y));
        const float a = golden * static_cast<float>(i);
        points.push_back({OSG::Pnt3f(radius * r * std::cos(a), radius * y, radius * r * std::sin(a)), color});
    }
    return points;
}

// A grid of points on the plane z = `z` from (x0, y0) to (x1, y1), `spacing` apart,
// coloured by `colorAt(x, y)`.
inline std::vector<CloudPoint> planePoints(float x0, float y0, float x1, float y1, float spacing, float z,
                                           const std::function<OSG::Color3f(float, float)>& colorAt)
{
    std::vector<CloudPoint> points;
    for(float y = y0; y <= y1 + 1e-4f; y += spacing)
        for(float x = x0; x <= x1 + 1e-4f; x += spacing)
            points.push_back({OSG::Pnt3f(x, y, z), colorAt(x, y)});
    return points;
}

} // namespace StagesmithTest
