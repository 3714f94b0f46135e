/*
 * Supplies default hooks that return Continue and ignore both arguments, so a derived engine need
 * override only the hook it uses.
 */
#include "OSGLightEngine.h"

namespace OSG
{

LightEngine::LightEngine() = default;

LightEngine::LightEngine(const LightEngine& source) : Inherited(source) {}

LightEngine::~LightEngine() = default;

ActionBase::ResultE LightEngine::runOnEnter(Light*, RenderAction*)
{
    return ActionBase::Continue;
}

ActionBase::ResultE LightEngine::runOnLeave(Light*, RenderAction*)
{
    return ActionBase::Continue;
}

} // namespace OSG
