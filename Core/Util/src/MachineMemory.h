// The memory this process can count on, for the limits sized from the machine's means (the
// largest scene file, the render targets of a frame, the undo history): the machine's physical
// memory, or the process's address-space limit when that is smaller (a helper or test child
// started under one cannot use more, whatever the machine has).
#pragma once

#include <cstdint>

namespace Util {

// Bytes of physical memory, at most the soft limit of the address space (RLIMIT_AS); 2 GiB, the
// least any machine this runs on has, when the system does not tell.
std::uint64_t machineMemoryBytes();

} // namespace Util
