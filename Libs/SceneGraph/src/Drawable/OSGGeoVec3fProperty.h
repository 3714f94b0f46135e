// A geometry property of Vec3f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoVec3fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoVec3fProperty, TypedGeoVectorProperty);
} // namespace OSG
