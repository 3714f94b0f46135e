#include "OSGMaterialGroup.h"

namespace OSG
{

MaterialGroup::MaterialGroup() = default;

MaterialGroup::MaterialGroup(const MaterialGroup& source) : Inherited(source) {}

MaterialGroup::~MaterialGroup() = default;

void MaterialGroup::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void MaterialGroup::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
