/*
 * Lets the cut-off angle be read and set in degrees while the one stored value stays in radians.
 */
#include "OSGSpotLight.h"

#include "OSGBaseFunctions.h"

namespace OSG
{

SpotLight::SpotLight() = default;

SpotLight::SpotLight(const SpotLight& source) : Inherited(source) {}

SpotLight::~SpotLight() = default;

Real32 SpotLight::getSpotCutOffDeg() const
{
    return osgRad2Degree(getSpotCutOff());
}

void SpotLight::setSpotCutOffDeg(Real32 degrees)
{
    setSpotCutOff(osgDegree2Rad(degrees));
}

} // namespace OSG
