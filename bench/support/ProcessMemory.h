#pragma once
// The benchmarks' reading of this process's memory figures from /proc/self/status.

#include <cstdlib>
#include <fstream>
#include <string>

namespace Bench {

// The value of a "/proc/self/status" line in kB ("VmRSS:" resident now, "VmHWM:" its peak); -1
// when the line is missing.
inline long statusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// Lets the peak ("VmHWM:") start again at the present resident size; false when the kernel did not
// take the request (the peak is then the whole process's).
inline bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

} // namespace Bench
