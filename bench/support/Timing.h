#pragma once
// The benchmarks' time keeping: milliseconds since a start, the median of frame times and the
// process's CPU time.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace Bench {

// CPU seconds this process has used, all of its threads.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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
