// Counts the bytes the process holds from malloc (and so from operator new) and the
// highest count since the last reset, by standing in for the C allocator's entry points.
// Only in a test program of its own, and never under a sanitizer that brings its own.
#pragma once

#include <cstddef>

namespace MallocPeak
{

// False when the allocator cannot be watched (a sanitizer build): tests then skip.
bool available();

// Starts a new measurement at the current count.
void reset();

// The most bytes held above the count at the last reset.
std::size_t peakSinceReset();

} // namespace MallocPeak
