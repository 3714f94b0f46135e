#pragma once
// The benchmarks' time keeping: milliseconds since a start and the median of frame times.

#include <algorithm>
#include <chrono>
#include <vector>

namespace Bench {

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper one of an even count); 0 for no values.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace Bench
