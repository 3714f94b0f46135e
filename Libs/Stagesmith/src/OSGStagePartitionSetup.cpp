/*
 * Gives stages one shared way to choose a render target and to fill in the viewport, camera,
 * foregrounds and clearing background of a partition. The partition helpers return early on a null
 * partition, whereas stageRenderTarget needs a valid stage. A stage resolves its target first, as
 * the viewport is computed from that target's size.
 */
#include "OSGStagePartitionSetup.h"

#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGPassiveBackground.h"
#include "OSGRenderPartition.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

namespace OSG
{

FrameBufferObject* stageRenderTarget(const Stage* stage, const RenderPartition* parent)
{
    // The stage's own target wins even when inheriting is switched on; the parent is asked only if
    // there is none.
    FrameBufferObject* target = stage->getRenderTarget();
    if(target == nullptr && stage->getInheritedTarget() && parent != nullptr)
        target = parent->getRenderTarget();
    return target;
}

bool setPartitionViewport(RenderPartition* partition, const Viewarea* viewarea, const Window* window,
                          const FrameBufferObject* target)
{
    if(partition == nullptr || viewarea == nullptr)
        return false;
    if(target != nullptr)
    {
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, target->getWidth(), target->getHeight());
        return true;
    }
    // Without a window the size is 0 x 0, and the call still sets the rectangle and returns true.
    const UInt16 width  = window != nullptr ? static_cast<UInt16>(window->getWidth()) : 0;
    const UInt16 height = window != nullptr ? static_cast<UInt16>(window->getHeight()) : 0;
    partition->calcViewportDimension(viewarea->getLeft(), viewarea->getBottom(), viewarea->getRight(),
                                     viewarea->getTop(), width, height);
    return true;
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
    // Cleared first, so that setting up the same partition again does not pile up foregrounds.
    partition->clearForegrounds();
    for(UInt32 i = 0; i < foregrounds.size(); ++i)
        partition->pushToForegrounds(foregrounds[i]);
}

SolidBackgroundTransitPtr makeBlackClear(Real32 alpha)
{
    SolidBackgroundTransitPtr background = SolidBackground::createLocal(FCLocal::All);
    background->setColor(Color3f(0.f, 0.f, 0.f));
    background->setAlpha(alpha);
    background->setClearDepth(1.f);
    background->setClearColorBuffer(true);
    background->setClearDepthBuffer(true);
    return background;
}

bool keepsTarget(const Background* background)
{
    // The cast also accepts classes derived from PassiveBackground.
    return background == nullptr || dynamic_cast<const PassiveBackground*>(background) != nullptr;
}

} // namespace OSG
