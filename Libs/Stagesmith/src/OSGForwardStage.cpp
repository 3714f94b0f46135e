/*
 * Gives the subtree a render partition of its own and fills it within renderEnter. The surrounding
 * state is read first, then the partition is pushed, set up, filled by traversing the children and
 * popped again.
 */
#include "OSGForwardStage.h"

#include "OSGCamera.h"
#include "OSGFrameBufferObject.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGStagePartitionSetup.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

namespace OSG
{

ForwardStage::ForwardStage() = default;

ForwardStage::ForwardStage(const ForwardStage& source) : Inherited(source) {}

ForwardStage::~ForwardStage() = default;

Action::ResultE ForwardStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    ra->disableDefaultPartition();

    // Read before the push, because afterwards getActivePartition returns the new partition and no
    // longer the enclosing one.
    RenderPartition*   parent   = ra->getActivePartition();
    Window*            window   = ra->getWindow();
    Viewarea*          viewarea = ra->getViewarea();
    Camera*            camera   = ra->getCamera();
    FrameBufferObject* target   = stageRenderTarget(this, parent);

    if(camera == nullptr)
        SWARNING << "ForwardStage::renderEnter: No camera!" << std::endl;

    // CopyNothing takes nothing over from the parent, so target, window, viewport, camera and
    // background are all set below.
    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = ra->getActivePartition();
    partition->setRenderTarget(target);
    partition->setWindow(window);

    if(!setPartitionViewport(partition, viewarea, window, target))
        SWARNING << "ForwardStage::renderEnter: No view area." << std::endl;

    setupPartitionCamera(partition, camera, CopyTile);
    partition->setBackground(getBackground());
    setPartitionForegrounds(partition, *getMFForegrounds());
    addCallbacks(partition);

    recurseFromThis(ra);
    ra->useNodeList(false);
    popPartition(ra);
    // The children were traversed above; Continue would let the action visit them a second time.
    return Action::Skip;
}

Action::ResultE ForwardStage::renderLeave(Action*)
{
    return Action::Skip;
}

} // namespace OSG
