#include "OSGDirectionalLight.h"

namespace OSG
{

DirectionalLight::DirectionalLight() = default;

DirectionalLight::DirectionalLight(const DirectionalLight& source) : Inherited(source) {}

DirectionalLight::~DirectionalLight() = default;

void DirectionalLight::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void DirectionalLight::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
