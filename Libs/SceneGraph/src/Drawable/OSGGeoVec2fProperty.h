// A geometry property of Vec2f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoVec2fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoVec2fProperty, TypedGeoVectorProperty);
} // namespace OSG
