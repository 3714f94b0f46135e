#pragma once
// Building small trees and reading geometry properties back in the tests.

#include "OSGGeometry.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace OSGUTest
{

constexpr float Pi = 3.1415927f;

// A new node with the core, appended to the parent when one is given, named when a name is given.
inline OSG::NodeRecPtr nodeWith(OSG::NodeCoreRecPtr core, OSG::Node* parent = nullptr, const char* name = nullptr)
{
    return OSGTest::makeNode(core, name, parent);
}

// The values of a geometry property read as Value, empty without the property.
template <class Value, class Property> std::vector<Value> valuesOf(const Property* property)
{
    std::vector<Value> values;
    if(property)
        for(OSG::SizeT i = 0; i < property->size(); ++i)
            values.push_back(property->template getValue<Value>(i));
    return values;
}

inline std::vector<OSG::UInt32> integrals(const OSG::GeoIntegralProperty* property)
{
    return valuesOf<OSG::UInt32>(property);
}

inline std::vector<OSG::Pnt3f> points(const OSG::GeoVectorProperty* property)
{
    return valuesOf<OSG::Pnt3f>(property);
}

inline std::vector<OSG::Vec3f> vectors(const OSG::GeoVectorProperty* property)
{
    return valuesOf<OSG::Vec3f>(property);
}

template <class A, class B> void expectNear(const A& actual, const B& expected, float tolerance = 1e-5f)
{
    for(unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

inline bool allFinite(const std::vector<OSG::Pnt3f>& values)
{
    for(const OSG::Pnt3f& p : values)
        for(unsigned i = 0; i < 3; ++i)
            if(!std::isfinite(p[i]))
                return false;
    return true;
}

} // namespace OSGUTest
