#include "OSGStagePartitionSetup.h"

#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGRenderPartition.h"

namespace OSG
{

FrameBufferObject* stageRenderTarget(const Stage* stage, const RenderPartition* parent)
{
    FrameBufferObject* target = stage->getRenderTarget();
    if(target == nullptr && stage->getInheritedTarget() && parent != nullptr)
        target = parent->getRenderTarget();
    return target;
}

void setupPartitionCamera(RenderPartition* partition, Camera* camera, PartitionCameraTile tile)
{
    if(partition != nullptr)
        partition->setupCamera(camera, tile == CopyTile);
}

void setPartitionForegrounds(RenderPartition* partition, const MFUnrecForegroundPtr& foregrounds)
{
    if(partition == nullptr)
        return;
    partition->clearForegrounds();
    for(UInt32 i = 0; i < foregrounds.size(); ++i)
        partition->pushToForegrounds(foregrounds[i]);
}

} // namespace OSG
