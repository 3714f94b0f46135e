#include "OSGLightEngine.h"

#include "OSGLog.h"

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

void LightEngine::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void LightEngine::dump(UInt32, const BitVector) const
{
    SLOG << "Dump " << getType().getName() << " NI" << std::endl;
}

void LightEngine::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
