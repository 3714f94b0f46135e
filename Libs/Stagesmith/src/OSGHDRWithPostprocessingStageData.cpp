#include "OSGHDRWithPostprocessingStageData.h"

#include "OSGLog.h"

namespace OSG
{

HDRWithPostprocessingStageData::HDRWithPostprocessingStageData() = default;

HDRWithPostprocessingStageData::HDRWithPostprocessingStageData(const HDRWithPostprocessingStageData& source)
    : Inherited(source)
{}

HDRWithPostprocessingStageData::~HDRWithPostprocessingStageData() = default;

void HDRWithPostprocessingStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void HDRWithPostprocessingStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump HDRWithPostprocessingStageData NI" << std::endl;
}

void HDRWithPostprocessingStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
