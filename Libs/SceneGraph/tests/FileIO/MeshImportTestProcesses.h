// What the mesh import's tests wait for: something a child does that takes it little or no
// processor time.
#pragma once

#include "SlowMachine.h"

#include <chrono>
#include <functional>
#include <thread>

namespace OSGTest
{

// Waits until `ready` holds, looking every few milliseconds; false once the clock's last
// resort has passed.
inline bool waitUntil(const std::function<bool()>& ready)
{
    const auto lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while(!ready())
    {
        if(std::chrono::steady_clock::now() > lastResort)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace OSGTest
