#pragma once
// Frame-time meter: averages the intervals of a window of frames and calls back per window.

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

namespace Util {

class FrameTimer
{
public:
    using Callback = std::function<void()>;
    using CallbackHandle = std::list<Callback>::iterator;

    void setSampleCount(unsigned count);
    CallbackHandle addCallback(Callback callback);
    void removeCallback(CallbackHandle handle);

    void start();
    void reset();
    // Once per rendered frame; a window of n samples is completed by frame n + 1.
    void frame();

    // Frames per second and average frame time (seconds) of the last completed window.
    float getValueA() const { return m_framesPerSecond; }
    float getValueB() const { return m_averageFrameTime; }

private:
    float secondsSinceStart() const;
    void clearWindow();

    float m_previousFrameTime = 0.0f;
    float m_currentFrameTime = 0.0f;
    unsigned m_sampleCount = 1;
    unsigned m_samplesTaken = 0;
    std::vector<float> m_intervals;
    std::int64_t m_startCount = 0;
    bool m_running = false;
    float m_framesPerSecond = 0.0f;
    float m_averageFrameTime = 0.0f;
    std::list<Callback> m_callbacks;
};

} // namespace Util
