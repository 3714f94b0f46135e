/*
 * Holds just construction and destruction; copying hands the source to the base.
 */
#include "OSGDirectionalLight.h"

namespace OSG
{

DirectionalLight::DirectionalLight() = default;

DirectionalLight::DirectionalLight(const DirectionalLight& source) : Inherited(source) {}

DirectionalLight::~DirectionalLight() = default;

} // namespace OSG
