// A geometry property of UInt8 values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoUInt8PropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoUInt8Property, TypedGeoIntegralProperty);
} // namespace OSG
