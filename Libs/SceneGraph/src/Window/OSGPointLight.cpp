#include "OSGPointLight.h"

namespace OSG
{

PointLight::PointLight() = default;

PointLight::PointLight(const PointLight& source) : Inherited(source) {}

PointLight::~PointLight() = default;

void PointLight::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PointLight::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
