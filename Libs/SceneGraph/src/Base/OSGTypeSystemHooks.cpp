/*
 * Holds one process-wide set of replaceable callbacks and forwards type building and termination
 * to it.
 */
#include "OSGTypeSystemHooks.h"

#include <utility>

namespace OSG
{

namespace
{
TypeSystemHooks& hooks()
{
    static TypeSystemHooks installed;
    return installed;
}
} // namespace

void setTypeSystemHooks(TypeSystemHooks newHooks)
{
    hooks() = std::move(newHooks);
}

bool buildPendingTypes()
{
    // Without a hook nothing is pending, which counts as success.
    return hooks().buildPendingTypes ? hooks().buildPendingTypes() : true;
}

void terminateTypes()
{
    if(hooks().terminateTypes)
        hooks().terminateTypes();
}

} // namespace OSG
