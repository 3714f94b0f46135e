#include "OSGLight.h"

#include "OSGNode.h"

namespace OSG
{

Light::Light() = default;

Light::Light(const Light& source) : Inherited(source) {}

Light::~Light() = default;

ActionBase::ResultE Light::lightEngineEnter(RenderAction* pAction)
{
    LightEngine* engine = getLightEngine();
    if(engine == nullptr || !engine->getEnabled())
        return ActionBase::Continue;
    return engine->runOnEnter(this, pAction);
}

ActionBase::ResultE Light::lightEngineLeave(RenderAction* pAction)
{
    LightEngine* engine = getLightEngine();
    if(engine == nullptr || !engine->getEnabled())
        return ActionBase::Continue;
    return engine->runOnLeave(this, pAction);
}

Matrix Light::getBeaconToWorld() const
{
    Node* beacon = getBeacon();
    return beacon != nullptr ? beacon->getToWorld() : Matrix();
}

} // namespace OSG
