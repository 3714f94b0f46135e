/*
 * Supplies the point light's constructors and destructor, which defer to the base.
 */
#include "OSGPointLight.h"

namespace OSG
{

PointLight::PointLight() = default;

PointLight::PointLight(const PointLight& source) : Inherited(source) {}

PointLight::~PointLight() = default;

} // namespace OSG
