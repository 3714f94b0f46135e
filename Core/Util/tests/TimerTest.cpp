/*
 * Checks the two timers against real, short sleeps, so the time bounds are lower limits with some
 * slack rather than exact values.
 */
#include "FrameTimer.h"
#include "Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Stopwatch, MeasuresAlsoAfterStop)
{
    Util::Stopwatch watch;
    watch.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    watch.stop();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_GE(watch.getElapsedSeconds(), 0.004f);
}

TEST(FrameTimer, WindowCompletesOnFrameAfterSampleCount)
{
    Util::FrameTimer timer;
    timer.setSampleCount(3);
    int calls = 0;
    timer.addCallback([&] { ++calls; });
    timer.start();
    // Three frames do not complete a window of three samples; the callback comes with the fourth.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        timer.frame();
    }
    EXPECT_EQ(calls, 0);
    timer.frame();
    EXPECT_EQ(calls, 1);
    EXPECT_GT(timer.getValueB(), 0.001f);
    // B is a time in seconds and A its reciprocal, compared within a thousandth of A.
    EXPECT_NEAR(timer.getValueA(), 1.0f / timer.getValueB(), 1e-3f * timer.getValueA());
}

TEST(FrameTimer, RemovedCallbackIsNotCalled)
{
    Util::FrameTimer timer;
    int first = 0, second = 0;
    auto handle = timer.addCallback([&] { ++first; });
    timer.addCallback([&] { ++second; });
    timer.removeCallback(handle);
    timer.start();
    timer.frame();
    // The second frame completes a window at the default sample count; the other counter proves
    // that callbacks did run.
    timer.frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

} // namespace
