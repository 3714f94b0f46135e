/*
 * Gives stages their default frame cost of one pass and notifies the destroyed functors when links
 * are resolved.
 */
#include "OSGStage.h"

namespace OSG
{

Stage::Stage() = default;

Stage::Stage(const Stage& source) : Inherited(source) {}

Stage::~Stage() = default;

UInt32 Stage::getFramePasses(const RenderActionBase*) const
{
    return 1;
}

void Stage::resolveLinks()
{
    // Copied first: a functor may edit the field.
    const std::vector<DestroyedFunctorCallback> functors = _mfDestroyedFunctors.getValues();
    for(const DestroyedFunctorCallback& callback : functors)
    {
        // Calling an empty std::function would throw, so unset entries are passed over.
        if(callback._func)
            callback._func(this, static_cast<UInt32>(getDataSlotId()));
    }
    Inherited::resolveLinks();
}

} // namespace OSG
