/*
 * Supplies the defaulted construction and destruction of the stage data; copying is left to the
 * base class.
 */
#include "OSGPostprocessingStageData.h"

namespace OSG
{

PostprocessingStageData::PostprocessingStageData() = default;

PostprocessingStageData::PostprocessingStageData(const PostprocessingStageData& source) : Inherited(source) {}

PostprocessingStageData::~PostprocessingStageData() = default;

} // namespace OSG
