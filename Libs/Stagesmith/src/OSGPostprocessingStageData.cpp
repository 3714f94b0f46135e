#include "OSGPostprocessingStageData.h"

#include "OSGLog.h"

namespace OSG
{

PostprocessingStageData::PostprocessingStageData() = default;

PostprocessingStageData::PostprocessingStageData(const PostprocessingStageData& source) : Inherited(source) {}

PostprocessingStageData::~PostprocessingStageData() = default;

void PostprocessingStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PostprocessingStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump PostprocessingStageData NI" << std::endl;
}

void PostprocessingStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
