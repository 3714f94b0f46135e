#include "OSGGeoIntegralProperty.h"

namespace OSG
{

GeoIntegralProperty::GeoIntegralProperty() = default;

GeoIntegralProperty::GeoIntegralProperty(const GeoIntegralProperty& source) : Inherited(source) {}

GeoIntegralProperty::~GeoIntegralProperty() = default;

void GeoIntegralProperty::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
