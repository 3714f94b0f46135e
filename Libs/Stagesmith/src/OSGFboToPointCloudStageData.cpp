#include "OSGFboToPointCloudStageData.h"

#include "OSGLog.h"

namespace OSG
{

FboToPointCloudStageData::FboToPointCloudStageData() = default;

FboToPointCloudStageData::FboToPointCloudStageData(const FboToPointCloudStageData& source) : Inherited(source) {}

FboToPointCloudStageData::~FboToPointCloudStageData() = default;

void FboToPointCloudStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void FboToPointCloudStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump FboToPointCloudStageData NI" << std::endl;
}

void FboToPointCloudStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
