#include "OSGColorMappingStageData.h"

#include "OSGLog.h"

namespace OSG
{

ColorMappingStageData::ColorMappingStageData() = default;

ColorMappingStageData::ColorMappingStageData(const ColorMappingStageData& source) : Inherited(source) {}

ColorMappingStageData::~ColorMappingStageData() = default;

void ColorMappingStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ColorMappingStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump ColorMappingStageData NI" << std::endl;
}

void ColorMappingStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
