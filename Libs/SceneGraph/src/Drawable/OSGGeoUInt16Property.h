// A geometry property of UInt16 values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoUInt16PropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoUInt16Property, TypedGeoIntegralProperty);
} // namespace OSG
