/*
 * Defaulted construction and destruction of stage data; copying forwards to the base.
 */
#include "OSGStageData.h"

namespace OSG
{

StageData::StageData() = default;

StageData::StageData(const StageData& source) : Inherited(source) {}

StageData::~StageData() = default;

} // namespace OSG
