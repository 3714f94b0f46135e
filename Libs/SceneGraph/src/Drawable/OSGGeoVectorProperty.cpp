/*
 * Defines the constructors and destructor of the abstract vector property; copying delegates to
 * the base.
 */
#include "OSGGeoVectorProperty.h"

namespace OSG
{

GeoVectorProperty::GeoVectorProperty() = default;

GeoVectorProperty::GeoVectorProperty(const GeoVectorProperty& source) : Inherited(source) {}

GeoVectorProperty::~GeoVectorProperty() = default;

} // namespace OSG
