/*
 * Supplies the stage data's constructors and destructor, with a copy handing its fields to the
 * base class alone.
 */
#include "OSGHDRWithPostprocessingStageData.h"

namespace OSG
{

HDRWithPostprocessingStageData::HDRWithPostprocessingStageData() = default;

HDRWithPostprocessingStageData::HDRWithPostprocessingStageData(const HDRWithPostprocessingStageData& source)
    : Inherited(source)
{}

HDRWithPostprocessingStageData::~HDRWithPostprocessingStageData() = default;

} // namespace OSG
