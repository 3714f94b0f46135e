#include "OSGStagePartitionSetup.h"

#include "OSGCamera.h"
#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGRenderPartition.h"

#include <algorithm>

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
    if(partition == nullptr || camera == nullptr)
        return;
    // A partition without pixels draws nothing; its matrices only need to be finite.
    const UInt32 width  = static_cast<UInt32>(std::max(1, partition->getViewportWidth()));
    const UInt32 height = static_cast<UInt32>(std::max(1, partition->getViewportHeight()));

    Matrix projection, translation, viewing;
    camera->getProjection(projection, width, height);
    camera->getProjectionTranslation(translation, width, height);
    if(tile == CopyTile)
    {
        partition->getDrawEnv().setTileFullSize(camera->tileGetFullSize());
        partition->getDrawEnv().setTileRegion(camera->tileGetRegion());
    }
    partition->setupProjection(projection, translation);
    camera->getViewing(viewing, width, height);
    partition->setupViewing(viewing);
    partition->setNear(camera->getNear());
    partition->setFar(camera->getFar());
    partition->calcFrustum();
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
