/*
 * Registers functors that look up the static hooks at each call, so a test may set or change a
 * hook after registration.
 */
#include "OSGPartitionProbe.h"

namespace OSG
{

PartitionProbe::Hook PartitionProbe::enterHook;
PartitionProbe::Hook PartitionProbe::leaveHook;

void PartitionProbe::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    if(ePhase != TypeBase::FactoryPost)
        return;
    RenderAction::registerEnterDefault(getClassType(), [](NodeCore* core, Action* action) {
        // Calling an empty std::function would throw, so an unset hook lets the traversal
        // continue.
        return enterHook ? enterHook(static_cast<PartitionProbe*>(core), static_cast<RenderAction*>(action))
                         : Action::Continue;
    });
    RenderAction::registerLeaveDefault(getClassType(), [](NodeCore* core, Action* action) {
        return leaveHook ? leaveHook(static_cast<PartitionProbe*>(core), static_cast<RenderAction*>(action))
                         : Action::Continue;
    });
}

} // namespace OSG
