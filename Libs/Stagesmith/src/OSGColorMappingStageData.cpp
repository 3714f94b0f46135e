/*
 * Out-of-line constructors and destructor; the copy constructor passes on only the base part,
 * leaving members null.
 */
#include "OSGColorMappingStageData.h"

namespace OSG
{

ColorMappingStageData::ColorMappingStageData() = default;

ColorMappingStageData::ColorMappingStageData(const ColorMappingStageData& source) : Inherited(source) {}

ColorMappingStageData::~ColorMappingStageData() = default;

} // namespace OSG
