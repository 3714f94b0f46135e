// The clock the helpers are watched by (OSGHelperProcess.h), which a test may run faster.
#include "OSGHelperProcess.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace OSG
{

namespace HelperProcess
{

namespace
{

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A test's clock, `rate` times as fast as the steady clock since it read `from` there and `at` here.
struct TestClock
{
    std::atomic<bool> set{false};
    std::mutex        mutex;
    double            rate = 1, from = 0, at = 0;
};

TestClock& testClock()
{
    static TestClock clock;
    return clock;
}

} // namespace

double clockSeconds()
{
    TestClock& test = testClock();
    if(!test.set)
        return steadySeconds();
    std::lock_guard<std::mutex> lock(test.mutex);
    return test.at + (steadySeconds() - test.from) * test.rate;
}

void setClockRateForTests(double rate)
{
    TestClock&                  test = testClock();
    std::lock_guard<std::mutex> lock(test.mutex);
    const double                now = steadySeconds();
    test.at                         = test.set ? test.at + (now - test.from) * test.rate : now;
    test.from                       = now;
    test.rate                       = rate;
    test.set                        = rate != 1 || test.set;
}

} // namespace HelperProcess

} // namespace OSG
