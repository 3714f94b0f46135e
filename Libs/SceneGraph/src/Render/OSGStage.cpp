#include "OSGStage.h"

#include "OSGLog.h"

namespace OSG
{

Stage::Stage() = default;

Stage::Stage(const Stage& source) : Inherited(source) {}

Stage::~Stage() = default;

void Stage::resolveLinks()
{
    // Copied first: a functor may edit the field.
    const std::vector<DestroyedFunctorCallback> functors = _mfDestroyedFunctors.getValues();
    for(const DestroyedFunctorCallback& callback : functors)
    {
        if(callback._func)
            callback._func(this, static_cast<UInt32>(getDataSlotId()));
    }
    Inherited::resolveLinks();
}

void Stage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Stage::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Stage NI" << std::endl;
}

void Stage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
