/*
 * Multiplies physical pages by page size, with a fixed fallback, then lowers the result to any
 * address-space limit in force.
 */
#include "MachineMemory.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace Util {

std::uint64_t machineMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Both factors are widened first, so a 32-bit long cannot overflow the product.
    std::uint64_t bytes = pages > 0 && pageSize > 0
                              ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                              : std::uint64_t(2) << 30;
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        bytes = std::min<std::uint64_t>(bytes, space.rlim_cur);
    return bytes;
}

} // namespace Util
