#include "OSGColorLensStageData.h"

#include "OSGLog.h"

namespace OSG
{

ColorLensStageData::ColorLensStageData() = default;

ColorLensStageData::ColorLensStageData(const ColorLensStageData& source) : Inherited(source) {}

ColorLensStageData::~ColorLensStageData() = default;

void ColorLensStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ColorLensStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump ColorLensStageData NI" << std::endl;
}

void ColorLensStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
