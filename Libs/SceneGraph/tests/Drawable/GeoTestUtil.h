// Helpers of the geometry tests: geometries from plain lists, and a geometry's triangles
// in a comparable form.
#pragma once

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace OSGTest
{

template <class PropT, class ValueT>
OSG::RefCountPtr<PropT, OSG::RecordedRefCountPolicy> makeProp(const std::vector<ValueT>& values)
{
    OSG::RefCountPtr<PropT, OSG::RecordedRefCountPolicy> prop(PropT::create());
    for(const ValueT& v : values)
        prop->push_back(v);
    return prop;
}

inline OSG::GeoUInt32PropertyRecPtr makeIndex(const std::vector<OSG::UInt32>& values)
{
    return makeProp<OSG::GeoUInt32Property>(values);
}

// A geometry with the given runs (type, length) and positions; no index.
inline OSG::GeometryRecPtr makeGeo(const std::vector<std::pair<OSG::UInt32, OSG::UInt32>>& runs,
                                   const std::vector<OSG::Pnt3f>&                          positions)
{
    OSG::GeometryRecPtr          geo     = OSG::Geometry::create();
    OSG::GeoUInt8PropertyRecPtr  types   = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    for(const auto& run : runs)
    {
        types->push_back(OSG::UInt8(run.first));
        lengths->push_back(run.second);
    }
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(makeProp<OSG::GeoPnt3fProperty>(positions));
    return geo;
}

// One corner of a triangle: its position and the values of the other slots.
struct Corner
{
    std::vector<float> values;
    bool               operator<(const Corner& o) const { return values < o.values; }
    bool               operator==(const Corner& o) const { return values == o.values; }
};
typedef std::array<Corner, 3> Tri;

// The triangles of `geo` with the values of `slots` at each corner, each rotated to
// start at its smallest corner (the winding is kept), sorted. Triangles without area
// are left out when `skipDegenerate`.
inline std::vector<Tri> triangleSet(const OSG::Geometry* geo, std::initializer_list<OSG::UInt16> slots = {0},
                                    bool skipDegenerate = true)
{
    std::vector<Tri> result;
    for(OSG::TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        OSG::Vec3f n = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
        if(skipDegenerate && n.length() < 1e-12f)
            continue;
        Tri t;
        for(OSG::Int32 k = 0; k < 3; ++k)
        {
            for(OSG::UInt16 slot : slots)
            {
                OSG::Int32 i = it.getPropertyIndex(slot, k);
                OSG::Vec4f v = i < 0 ? OSG::Vec4f(-99.f, -99.f, -99.f, -99.f)
                                     : geo->getProperty(slot)->getValue<OSG::Vec4f>(OSG::SizeT(i));
                for(OSG::UInt32 c = 0; c < 4; ++c)
                    t[k].values.push_back(v[c]);
            }
        }
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        result.push_back(t);
    }
    std::sort(result.begin(), result.end());
    return result;
}

inline std::string describe(const std::vector<Tri>& tris)
{
    std::ostringstream out;
    for(const Tri& t : tris)
    {
        out << "[";
        for(const Corner& c : t)
        {
            out << "(";
            for(float f : c.values)
                out << f << " ";
            out << ")";
        }
        out << "]\n";
    }
    return out.str();
}

inline ::testing::AssertionResult sameTriangles(const std::vector<Tri>& actual, const std::vector<Tri>& expected)
{
    if(actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " triangles:\n"
                                         << describe(actual) << "expected " << expected.size() << ":\n"
                                         << describe(expected);
}

} // namespace OSGTest
