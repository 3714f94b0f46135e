/*
 * Gathers the stage's field changes until an update takes them; taking clears the mask, and a copy
 * starts with all bits set again.
 */
#include "OSGDeferredMappingStageData.h"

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

} // namespace OSG
