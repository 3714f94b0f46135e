#include "OSGTraversalDataHandlerMixin.h"

#include <atomic>

namespace OSG
{

Int32 allocateTraversalDataSlot()
{
    static std::atomic<Int32> next(0);
    return next++;
}

} // namespace OSG
