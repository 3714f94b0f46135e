/*
 * Gives materials their defaults: a single pass, and a transparency answer in which a forced mode
 * overrides the subclass's own detection.
 */
#include "OSGMaterial.h"

namespace OSG
{

Material::Material() = default;

Material::Material(const Material& source) : Inherited(source) {}

Material::~Material() = default;

UInt32 Material::getNPasses()
{
    return 1;
}

bool Material::isTransparent() const
{
    switch(getTransparencyMode())
    {
    case TransparencyForceTransparent:
        return true;
    case TransparencyForceOpaque:
        return false;
    default:
        return isTransparentAuto();
    }
}

} // namespace OSG
