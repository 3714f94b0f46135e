#include "OSGDeferredMappingStageData.h"

#include "OSGLog.h"

namespace OSG
{

DeferredMappingStageData::DeferredMappingStageData() = default;

DeferredMappingStageData::DeferredMappingStageData(const DeferredMappingStageData& source) : Inherited(source) {}

DeferredMappingStageData::~DeferredMappingStageData() = default;

BitVector DeferredMappingStageData::takeStageChanges()
{
    const BitVector changes = _stageChanges;
    _stageChanges           = 0;
    return changes;
}

void DeferredMappingStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void DeferredMappingStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump DeferredMappingStageData NI" << std::endl;
}

void DeferredMappingStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
