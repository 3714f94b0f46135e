/*
 * Loads the render action with this viewport's settings and starts it on the root.
 */
#include "OSGViewport.h"

#include "OSGRenderActionBase.h"
#include "OSGWindow.h"

namespace OSG
{

Viewport::Viewport() = default;

Viewport::Viewport(const Viewport& source) : Inherited(source) {}

Viewport::~Viewport() = default;

Window* Viewport::getParentWindow() const
{
    // Null when there is no parent or it is not a window.
    return dynamic_cast<Window*>(getParent());
}

void Viewport::render(RenderActionBase* action)
{
    if(action == nullptr)
        return;
    // Everything is set before apply, since the action may serve several viewports in turn and
    // would otherwise keep the previous one's settings.
    action->setWindow(getParentWindow());
    action->setViewport(this);
    action->setCamera(getCamera());
    action->setBackground(getBackground());
    action->setTravMask(getTravMask());
    if(getRoot() != nullptr)
        action->apply(getRoot());
}

} // namespace OSG
