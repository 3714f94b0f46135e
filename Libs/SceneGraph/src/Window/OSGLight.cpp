/*
 * Runs a light's engine around the traversal of its node, with the action deciding on entry and on
 * leaving whether the engine may run. On entry the action is asked even without an enabled engine,
 * and endLightEngineRun follows each run. On leaving, the action is asked before the engine is
 * looked up, so its bookkeeping does not depend on the engine still being there.
 */
#include "OSGLight.h"

#include "OSGNode.h"
#include "OSGRenderAction.h"

namespace OSG
{

Light::Light() = default;

Light::Light(const Light& source) : Inherited(source) {}

Light::~Light() = default;

ActionBase::ResultE Light::lightEngineEnter(RenderAction* pAction)
{
    if(pAction == nullptr)
        return ActionBase::Continue;
    LightEngine* engine = getLightEngine();
    // Bounded per traversal (Action::MaxLightEngineRuns, no engine inside another's pass).
    if(!pAction->enterLightEngine(this, engine != nullptr && engine->getEnabled()))
        return ActionBase::Continue;
    const ActionBase::ResultE result = engine->runOnEnter(this, pAction);
    pAction->endLightEngineRun();
    return result;
}

ActionBase::ResultE Light::lightEngineLeave(RenderAction* pAction)
{
    if(pAction == nullptr || !pAction->leaveLightEngine())
        return ActionBase::Continue;
    LightEngine* engine = getLightEngine();
    if(engine == nullptr)
        return ActionBase::Continue;
    return engine->runOnLeave(this, pAction);
}

Matrix Light::getBeaconToWorld() const
{
    Node* beacon = getBeacon();
    return beacon != nullptr ? beacon->getToWorld() : Matrix();
}

} // namespace OSG
