// How init, exit and late library loads reach the container types, which live in a
// module above this one: the container factory installs its two functions while the
// library loads, so this module needs none of its headers.
#pragma once

#include <functional>

namespace OSG
{

struct TypeSystemHooks
{
    // Builds every type registered and not built yet; false when one could not be built.
    std::function<bool()> buildPendingTypes;
    // Commits what is still pending and tears every type down.
    std::function<void()> terminateTypes;
};

void setTypeSystemHooks(TypeSystemHooks hooks);

// True when no hooks are installed (nothing to build).
bool buildPendingTypes();
void terminateTypes();

} // namespace OSG
