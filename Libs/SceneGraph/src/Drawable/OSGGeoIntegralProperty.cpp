/*
 * Construction and destruction of the integer property base; copying passes the source on.
 */
#include "OSGGeoIntegralProperty.h"

namespace OSG
{

GeoIntegralProperty::GeoIntegralProperty() = default;

GeoIntegralProperty::GeoIntegralProperty(const GeoIntegralProperty& source) : Inherited(source) {}

GeoIntegralProperty::~GeoIntegralProperty() = default;

} // namespace OSG
