#include "OSGStageData.h"

#include "OSGLog.h"

namespace OSG
{

StageData::StageData() = default;

StageData::StageData(const StageData& source) : Inherited(source) {}

StageData::~StageData() = default;

void StageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void StageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump StageData NI" << std::endl;
}

void StageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
