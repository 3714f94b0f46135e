/*
 * Leaves construction and destruction to the defaults; copying passes the source on to the base
 * class.
 */
#include "OSGFboToPointCloudStageData.h"

namespace OSG
{

FboToPointCloudStageData::FboToPointCloudStageData() = default;

FboToPointCloudStageData::FboToPointCloudStageData(const FboToPointCloudStageData& source) : Inherited(source) {}

FboToPointCloudStageData::~FboToPointCloudStageData() = default;

} // namespace OSG
