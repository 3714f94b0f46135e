// Rendering of simple stages: the subtree goes into a partition of its own with the
// stage's region, camera (the action's without one), background and foregrounds, into
// the stage's target (the enclosing partition's with inheritedTarget, else the window).
#include "OSGSimpleStage.h"

#include "OSGFrameBufferObject.h"
#include "OSGRenderAction.h"
#include "OSGWindow.h"

namespace OSG
{

void SimpleStage::setupPartition(RenderPartition* partition, Window* window, FrameBufferObject* target, Camera* camera,
                                 Background* background)
{
    // Without a partition there is nothing to set up, so the call does nothing.
    if(partition == nullptr)
        return;
    partition->setRenderTarget(target);
    partition->setWindow(window);
    // The target's size wins over the window's; with neither, the size is 0 by 0.
    const UInt16 w = target != nullptr ? target->getWidth() : (window != nullptr ? window->getWidth() : 0);
    const UInt16 h = target != nullptr ? target->getHeight() : (window != nullptr ? window->getHeight() : 0);
    // Borders up to 1 count as fractions, so 0 to 1 each way covers the whole target.
    partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, w, h);
    // Has to follow the rectangle, because the camera's matrices are computed for its size.
    partition->setupCamera(camera);
    partition->setBackground(background);
}

// Appends the stage's callbacks to the partition in field order, pre and post lists separately.
// The partition runs them when it executes, not here.
void RenderCallbackStage::addCallbacks(RenderPartition* partition)
{
    if(partition == nullptr)
        return;
    for(UInt32 i = 0; i < getMFPreRenderCallbacks()->size(); ++i)
        partition->addPreRenderCallback((*getMFPreRenderCallbacks())[i]._func);
    for(UInt32 i = 0; i < getMFPostRenderCallbacks()->size(); ++i)
        partition->addPostRenderCallback((*getMFPostRenderCallbacks())[i]._func);
}

Action::ResultE SimpleStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;
    // Read before the push below, which makes the new partition the active one.
    RenderPartition*   parent = ra->getActivePartition();
    FrameBufferObject* target = getRenderTarget();
    if(target == nullptr && getInheritedTarget() && parent != nullptr)
        target = parent->getRenderTarget();
    Camera* camera = getCamera() != nullptr ? getCamera() : ra->getCamera();

    // Nothing is taken over from the parent, so target, window, rectangle, camera and background
    // are all set below.
    pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = ra->getActivePartition();
    partition->setRenderTarget(target);
    partition->setWindow(ra->getWindow());
    // With a target, even an inherited one, the region is measured against the whole target, not
    // against the parent's rectangle.
    if(target != nullptr)
    {
        partition->calcViewportDimension(getLeft(), getBottom(), getRight(), getTop(), target->getWidth(),
                                         target->getHeight());
    }
    else if(parent != nullptr)
    {
        // Into the window: the region is taken within the viewport being drawn.
        const DrawEnv& outer = parent->getDrawEnv();
        // Borders are inclusive and relative to the outer rectangle. With an outer left of 100 and
        // width of 800, l = 0 and r = 799 become 100 and 899. The partition counts as full only if
        // the outer one is and the region reaches all four of its edges.
        Int32          l, b, r, t;
        Viewarea::calcPixelRect(getLeft(), getBottom(), getRight(), getTop(),
                                static_cast<UInt32>(std::max(0, outer.getPixelWidth())),
                                static_cast<UInt32>(std::max(0, outer.getPixelHeight())), l, b, r, t);
        partition->setViewportDimension(
            outer.getPixelLeft() + l, outer.getPixelBottom() + b, outer.getPixelLeft() + r, outer.getPixelBottom() + t,
            outer.getFull() && l == 0 && b == 0 && r == outer.getPixelWidth() - 1 && t == outer.getPixelHeight() - 1);
    }
    partition->setupCamera(camera);
    partition->setBackground(getBackground());
    partition->clearForegrounds();
    for(UInt32 i = 0; i < getMFForegrounds()->size(); ++i)
        partition->pushToForegrounds(getForegrounds(i));
    addCallbacks(partition);

    // The children drop their objects into the pushed partition, so it must be set up before this
    // and popped only afterwards.
    recurseFromThis(ra);
    ra->useNodeList(false);
    popPartition(ra);
    // The children have been traversed above; Skip keeps the action from descending into them
    // again.
    return Action::Skip;
}

Action::ResultE SimpleStage::renderLeave(Action*)
{
    return Action::Continue;
}

} // namespace OSG
