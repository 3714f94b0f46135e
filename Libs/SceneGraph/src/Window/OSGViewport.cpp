#include "OSGViewport.h"

#include "OSGLog.h"
#include "OSGRenderActionBase.h"
#include "OSGWindow.h"

namespace OSG
{

Viewport::Viewport() = default;

Viewport::Viewport(const Viewport& source) : Inherited(source) {}

Viewport::~Viewport() = default;

Window* Viewport::getParentWindow() const
{
    return dynamic_cast<Window*>(getParent());
}

void Viewport::render(RenderActionBase* action)
{
    if(action == nullptr)
        return;
    action->setWindow(getParentWindow());
    action->setViewport(this);
    action->setCamera(getCamera());
    action->setBackground(getBackground());
    action->setTravMask(getTravMask());
    if(getRoot() != nullptr)
        action->apply(getRoot());
}

void Viewport::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Viewport::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Viewport NI" << std::endl;
}

void Viewport::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
