/*
 * Construction and destruction only; copying is left entirely to the base class.
 */
#include "OSGColorLensStageData.h"

namespace OSG
{

ColorLensStageData::ColorLensStageData() = default;

ColorLensStageData::ColorLensStageData(const ColorLensStageData& source) : Inherited(source) {}

ColorLensStageData::~ColorLensStageData() = default;

} // namespace OSG
