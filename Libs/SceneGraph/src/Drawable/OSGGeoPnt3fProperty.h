// A geometry property of Pnt3f values (see OSGTypedGeoProperty.h).
#pragma once

#include "OSGGeoPnt3fPropertyBase.h"
#include "OSGTypedGeoProperty.h"

namespace OSG
{
OSG_TYPED_GEO_PROPERTY_CLASS(GeoPnt3fProperty, TypedGeoVectorProperty);
} // namespace OSG
