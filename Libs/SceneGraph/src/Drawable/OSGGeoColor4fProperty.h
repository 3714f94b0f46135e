// A geometry property of Color4f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoColor4fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoColor4fProperty, TypedGeoVectorProperty);
} // namespace OSG
