// A geometry property of UInt32 values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoUInt32PropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoUInt32Property, TypedGeoIntegralProperty);
} // namespace OSG
