#include "OSGMaterial.h"

#include "OSGLog.h"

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

void Material::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Material::dump(UInt32, const BitVector) const
{
    SLOG << "Dump " << getType().getName() << " NI" << std::endl;
}

void Material::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
