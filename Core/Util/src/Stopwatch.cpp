/*
 * Derives elapsed time from two nanosecond counts of std::chrono::steady_clock. Stopping only
 * clears the running flag, so readings go on growing until the next start.
 */
#include "Stopwatch.h"

#include <chrono>

namespace Util {

std::int64_t performanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t performanceFrequency()
{
    return 1000000000;
}

void Stopwatch::start()
{
    m_startCount = performanceCounter();
    m_running = true;
}

void Stopwatch::stop()
{
    m_running = false;
}

float Stopwatch::getElapsedSeconds() const
{
    // Subtracting as integers first keeps large clock counts exact.
    return static_cast<float>(static_cast<double>(performanceCounter() - m_startCount)
                              / static_cast<double>(performanceFrequency()));
}

} // namespace Util
