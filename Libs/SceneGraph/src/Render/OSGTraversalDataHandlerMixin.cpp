/*
 * Hands out slot ids from one process-wide counter and passes releases on to the render action
 * class.
 */
#include "OSGTraversalDataHandlerMixin.h"

#include "OSGRenderActionBase.h"

#include <atomic>

namespace OSG
{

Int32 allocateTraversalDataSlot()
{
    // The atomic increment gives concurrent callers different ids; a release does not feed its id
    // back.
    static std::atomic<Int32> next(0);
    return next++;
}

void releaseTraversalDataSlot(Int32 slotId)
{
    RenderActionBase::releaseDataSlot(slotId);
}

} // namespace OSG
