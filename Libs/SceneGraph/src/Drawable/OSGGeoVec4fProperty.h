// A geometry property of Vec4f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoVec4fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoVec4fProperty, TypedGeoVectorProperty);
} // namespace OSG
