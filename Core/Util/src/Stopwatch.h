#pragma once
// Elapsed time on the monotonic high-resolution clock.

#include <cstdint>

namespace Util {

// Current count of the monotonic clock and its ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

class Stopwatch
{
public:
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Seconds from the last start to now (also after stop).
    float getElapsedSeconds() const;

private:
    std::int64_t m_startCount = 0;
    bool m_running = false;
};

} // namespace Util
