// createOptimizedPrimitives and createConvexPrimitives.
#include "OSGGeoFunctions.h"

#include "OSGGeoStream.h"
#include "OSGPolygonTriangulator.h"
#include "OSGStripBuilder.h"

#include <cmath>

namespace OSG
{

namespace
{
// The new primitives of a geometry, as old stream vertices.
struct PrimitiveList
{
    // The primitives' vertices back to back; types and lengths run in parallel and cut it up, so
    // the lengths must add up to its size.
    std::vector<UInt32> selection;
    std::vector<UInt32> types;
    std::vector<UInt32> lengths;

    // Empty input adds no primitive. Lists of 6 and then 3 triangle vertices become one of length
    // 9, which draws the same because triangles in a list are independent.
    void add(UInt32 type, const std::vector<UInt32>& streamVertices)
    {
        if(streamVertices.empty())
            return;
        // Consecutive triangle lists merge into one.
        if(type == GL_TRIANGLES && !types.empty() && types.back() == GL_TRIANGLES)
            lengths.back() += UInt32(streamVertices.size());
        else
        {
            types.push_back(type);
            lengths.push_back(UInt32(streamVertices.size()));
        }
        selection.insert(selection.end(), streamVertices.begin(), streamVertices.end());
    }
};

bool makesTriangles(UInt32 type)
{
    // Four vertices are asked for because a quad or quad strip yields no triangle with fewer.
    return TriangleIterator::countTriangles(type, 4) > 0;
}

// Well-separated colours for the primitives of colorCode.
Color3f distinctColor(UInt32 i)
{
    // Golden ratio steps keep successive hues far apart: primitive 0 gets hue 0 (red), primitive 1
    // gets 3.71 and primitive 2 gets 1.42 on the circle of 6. The whole part picks the case, the
    // fraction f blends q down and t up between p and v.
    const Real32 hue = std::fmod(0.618034f * Real32(i), 1.f) * 6.f;
    const Real32 f   = hue - std::floor(hue);
    const Real32 v = 0.95f, p = 0.25f, q = v - (v - p) * f, t = p + (v - p) * f;
    switch(Int32(hue) % 6)
    {
    case 0:
        return Color3f(v, t, p);
    case 1:
        return Color3f(q, v, p);
    case 2:
        return Color3f(p, v, t);
    case 3:
        return Color3f(p, q, v);
    case 4:
        return Color3f(t, p, v);
    default:
        return Color3f(v, p, q);
    }
}
} // namespace

// Turns the triangles into vertex ids, lets the builder form fans and strips, then maps the ids
// back to old stream vertices and replaces the primitives in one go. Returns 0, changing nothing,
// when the geometry is unusable or its stream is empty.
Int32 createOptimizedPrimitives(Geometry* geo, UInt32 iteration, bool createStrips, bool createFans,
                                UInt32 minFanEdgeCount, bool colorCode, bool stitchStrips)
{
    if(!GeoStream::usable(geo, "createOptimizedPrimitives"))
        return 0;
    const UInt32 n = GeoStream::streamLengthOrWarn(geo, "createOptimizedPrimitives");
    if(n == 0)
        return 0;
    const std::vector<GeoStream::Run> runs = GeoStream::collectRuns(geo);

    // Triangles over vertex ids: stream vertices reading the same data are one vertex.
    const GeoStream::VertexIds          ids = GeoStream::identifyByIndices(geo, n);
    std::vector<StripBuilder::Triangle> tris;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        StripBuilder::Triangle t;
        for(Int32 k = 0; k < 3; ++k)
            t.v[k] = ids.id[UInt32(it.getIndex(k))];
        // Triangles using a vertex twice cover no area; this also drops those an earlier
        // stitchStrips put in.
        if(t.v[0] != t.v[1] && t.v[1] != t.v[2] && t.v[0] != t.v[2])
            tris.push_back(t);
    }

    StripBuilder         builder(tris, UInt32(ids.first.size()));
    StripBuilder::Result built = builder.build(createStrips, createFans, minFanEdgeCount, iteration);
    if(stitchStrips && built.strips.size() > 1)
        built.strips = {StripBuilder::stitch(built.strips)};

    PrimitiveList result;
    auto          toStream = [&](const std::vector<UInt32>& vertices) {
        std::vector<UInt32> stream;
        stream.reserve(vertices.size());
        // Stream vertices with the same id read the same data, so the first one can stand for the
        // others.
        for(UInt32 v : vertices)
            stream.push_back(ids.first[v]);
        return stream;
    };
    for(const std::vector<UInt32>& fan : built.fans)
        result.add(GL_TRIANGLE_FAN, toStream(fan));
    for(const std::vector<UInt32>& strip : built.strips)
        result.add(GL_TRIANGLE_STRIP, toStream(strip));
    result.add(GL_TRIANGLES, toStream(built.triangles));
    // Points and lines stay as they were.
    for(const GeoStream::Run& run : runs)
    {
        // Triangle-making runs are already rebuilt above; copying them too would draw them twice.
        if(makesTriangles(run.type))
            continue;
        std::vector<UInt32> stream;
        for(UInt32 k = 0; k < run.length; ++k)
            stream.push_back(run.begin + k);
        result.types.push_back(run.type);
        result.lengths.push_back(run.length);
        result.selection.insert(result.selection.end(), stream.begin(), stream.end());
    }

    // Must precede the colouring, which lays its values out along the new stream.
    GeoStream::replacePrimitives(geo, result.selection, result.types, result.lengths);

    if(colorCode)
    {
        std::vector<Color3f> colors;
        // One colour per vertex of the new stream: lengths 5 and 3 give entries 0 to 4 the first
        // colour and 5 to 7 the second.
        for(UInt32 p = 0; p < result.types.size(); ++p)
            colors.insert(colors.end(), result.lengths[p], distinctColor(p));
        GeoStream::storeAttribute<GeoColor3fProperty>(geo, Geometry::ColorsIndex, colors);
    }
    // Counts the untouched point and line runs as well.
    return Int32(result.types.size());
}

void createConvexPrimitives(Geometry* geo)
{
    if(!GeoStream::usable(geo, "createConvexPrimitives"))
        return;
    const std::vector<GeoStream::Run> runs      = GeoStream::collectRuns(geo);
    const UInt32                      n         = GeoStream::streamLength(runs);
    const std::vector<UInt32>         posIndex  = GeoStream::slotIndices(geo, Geometry::PositionsIndex, n);
    const GeoVectorProperty*          positions = geo->getPositions();

    PrimitiveList result;
    // Stays false when no concave polygon turns up, and the geometry is then not touched.
    bool          changed = false;
    for(const GeoStream::Run& run : runs)
    {
        std::vector<UInt32> stream;
        for(UInt32 k = 0; k < run.length; ++k)
            stream.push_back(run.begin + k);

        // A polygon of three corners cannot be concave and needs no test.
        if(run.type == GL_POLYGON && run.length > 3)
        {
            std::vector<Pnt3f> corners;
            for(UInt32 v : stream)
                corners.push_back(positions->getValue<Pnt3f>(posIndex[v]));
            PolygonTriangulator polygon(corners);
            if(!polygon.isConvex())
            {
                std::vector<UInt32> triangles;
                // The triangulator numbers corners from 0 within the polygon; stream turns them
                // back into stream vertices, corner 2 of a run beginning at 10 into 12.
                for(UInt32 corner : polygon.triangulate())
                    triangles.push_back(stream[corner]);
                result.add(GL_TRIANGLES, triangles);
                changed = true;
                continue;
            }
        }
        // Other primitives and convex polygons are copied over in their old order, since
        // replacePrimitives takes the complete new list.
        result.types.push_back(run.type);
        result.lengths.push_back(run.length);
        result.selection.insert(result.selection.end(), stream.begin(), stream.end());
    }
    if(changed)
        GeoStream::replacePrimitives(geo, result.selection, result.types, result.lengths);
}

} // namespace OSG
