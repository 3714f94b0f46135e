/*
 * Measures the time between frames and publishes averages window by window. start() sets the time
 * origin that frame() measures from; frame() then collects intervals until the window is full, and
 * the following call publishes the figures, runs the callbacks and empties the window.
 */
#include "FrameTimer.h"

#include "Stopwatch.h"

#include <numeric>

namespace Util {

void FrameTimer::setSampleCount(unsigned count)
{
    m_sampleCount = count < 1 ? 1 : count;
}

FrameTimer::CallbackHandle FrameTimer::addCallback(Callback callback)
{
    // List iterators survive other insertions and removals, so a handle stays usable until its own
    // entry is erased.
    return m_callbacks.insert(m_callbacks.end(), std::move(callback));
}

void FrameTimer::removeCallback(CallbackHandle handle)
{
    m_callbacks.erase(handle);
}

float FrameTimer::secondsSinceStart() const
{
    return static_cast<float>(static_cast<double>(performanceCounter() - m_startCount)
                              / static_cast<double>(performanceFrequency()));
}

void FrameTimer::clearWindow()
{
    m_samplesTaken = 0;
    m_intervals.clear();
}

void FrameTimer::start()
{
    if (!m_running) {
        m_startCount = performanceCounter();
        m_running = true;
        clearWindow();
        m_previousFrameTime = m_currentFrameTime = secondsSinceStart();
    }
    m_currentFrameTime = secondsSinceStart();
}

void FrameTimer::reset()
{
    m_running = false;
    clearWindow();
    m_previousFrameTime = m_currentFrameTime = 1.0f;
}

void FrameTimer::frame()
{
    const float now = secondsSinceStart();
    const float interval = now - m_previousFrameTime;
    m_previousFrameTime = now;
    m_currentFrameTime = now;
    // With a sample count of 3, the fourth call lands here; its own interval enters no average.
    if (m_samplesTaken >= m_sampleCount) {
        const float sum = std::accumulate(m_intervals.begin(), m_intervals.end(), 0.0f);
        m_averageFrameTime = m_intervals.empty() ? 0.0f : sum / static_cast<float>(m_intervals.size());
        m_framesPerSecond = m_averageFrameTime > 0.0f ? 1.0f / m_averageFrameTime : 0.0f;
        // The figures are set first, so callbacks can read the new ones.
        for (Callback& callback : m_callbacks)
            callback();
        clearWindow();
        return;
    }
    m_intervals.push_back(interval);
    ++m_samplesTaken;
}

} // namespace Util
