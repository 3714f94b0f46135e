// Registers the render callbacks of a core type of this library with the render action:
// the members renderEnter(Action*) and renderLeave(Action*) of CoreT, called for every
// node carrying such a core. Types call it from initMethod in phase FactoryPost only.
#pragma once

#include "OSGNodeCore.h"
#include "OSGRenderAction.h"

namespace OSG
{

template <class CoreT> void registerRenderCallbacks()
{
    RenderAction::registerEnterDefault(CoreT::getClassType(), [](NodeCore* const core, Action* action) {
        return static_cast<CoreT*>(core)->renderEnter(action);
    });
    RenderAction::registerLeaveDefault(CoreT::getClassType(), [](NodeCore* const core, Action* action) {
        return static_cast<CoreT*>(core)->renderLeave(action);
    });
}

} // namespace OSG
