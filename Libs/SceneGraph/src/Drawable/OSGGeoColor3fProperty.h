// A geometry property of Color3f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoColor3fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoColor3fProperty, TypedGeoVectorProperty);
} // namespace OSG
