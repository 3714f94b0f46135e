/*
 * Opens a partition when the traversal enters the stage and closes it on leaving, so that the
 * children are collected in between. The partition takes its target, viewport, camera and
 * background from the stage and the current action. Entering and leaving make the same check on
 * the action type, which keeps pushes and pops paired.
 */
#include "OSGTestingStage.h"

#include "OSGCamera.h"
#include "OSGFrameBufferObject.h"
#include "OSGRenderAction.h"
#include "OSGStagePartitionSetup.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

namespace OSG
{

TestingStage::TestingStage() = default;

TestingStage::TestingStage(const TestingStage& source) : Inherited(source) {}

TestingStage::~TestingStage() = default;

Action::ResultE TestingStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    // Read before the push: afterwards the active partition is the stage's own, and the parent's
    // target could no longer be inherited from it.
    FrameBufferObject* target = stageRenderTarget(this, ra->getActivePartition());

    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = ra->getActivePartition();
    Viewarea*        viewarea  = ra->getViewarea();
    Camera*          camera    = ra->getCamera();
    partition->setRenderTarget(target);

    // Without a viewport area, the window, pixel rectangle and camera are not set here, but the
    // partition stays pushed for renderLeave to pop.
    if(viewarea != nullptr)
    {
        Window* window = ra->getWindow();
        partition->setWindow(window);
        // The viewport area's extent applies inside a frame-buffer object too.
        UInt16 width = 0, height = 0;
        if(target != nullptr)
        {
            width  = target->getWidth();
            height = target->getHeight();
        }
        else if(window != nullptr)
        {
            width  = window->getWidth();
            height = window->getHeight();
        }
        // An area from 0 to 0.5 across a target 1024 pixels wide covers its left half, where
        // setPartitionViewport would use the whole target.
        partition->calcViewportDimension(viewarea->getLeft(), viewarea->getBottom(), viewarea->getRight(),
                                         viewarea->getTop(), width, height);
        // Comes after the viewport, because the projection depends on the partition's pixel size.
        setupPartitionCamera(partition, camera, KeepTile);
    }

    partition->setBackground(ra->getBackground());
    setPartitionForegrounds(partition, *getMFForegrounds());
    return Action::Continue;
}

Action::ResultE TestingStage::renderLeave(Action* action)
{
    if(RenderAction* ra = dynamic_cast<RenderAction*>(action))
        popPartition(ra);
    return Action::Continue;
}

} // namespace OSG
