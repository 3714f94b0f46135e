#include "OSGMaterialChunkOverrideGroup.h"

namespace OSG
{

MaterialChunkOverrideGroup::MaterialChunkOverrideGroup() = default;

MaterialChunkOverrideGroup::MaterialChunkOverrideGroup(const MaterialChunkOverrideGroup& source) : Inherited(source) {}

MaterialChunkOverrideGroup::~MaterialChunkOverrideGroup() = default;

void MaterialChunkOverrideGroup::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void MaterialChunkOverrideGroup::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
