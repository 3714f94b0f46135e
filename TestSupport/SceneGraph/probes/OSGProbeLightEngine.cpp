/*
 * Logs hook calls and the partition's drawing in one static list, shared by all engines.
 */
#include "OSGProbeLightEngine.h"

#include "OSGRenderAction.h"

namespace OSG
{

std::vector<std::string> ProbeLightEngine::calls;

ActionBase::ResultE ProbeLightEngine::runOnEnter(Light*, RenderAction* pAction)
{
    calls.push_back("enter");
    pAction->pushPartition(RenderPartition::CopyWindow, RenderPartition::SimpleCallback);
    // The entry is added when the functor runs, not when it is dropped, so it can follow "leave".
    pAction->getActivePartition()->dropFunctor([](DrawEnv*) { calls.push_back("shadow map drawn"); });
    pAction->popPartition();
    return ActionBase::Continue;
}

ActionBase::ResultE ProbeLightEngine::runOnLeave(Light*, RenderAction*)
{
    calls.push_back("leave");
    return ActionBase::Continue;
}

} // namespace OSG
