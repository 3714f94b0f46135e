// What the mesh import's tests read of the helpers they start: a process's state, and waits
// for something a child does that takes it little or no processor time.
#pragma once

#include "SlowMachine.h"
#include "TempDir.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace OSGTest
{

// The state letter of a /proc stat file ("/proc/<pid>/stat", "/proc/<pid>/task/<tid>/stat"):
// 'R', 'S', 'Z' for a zombie ...; 0 once the process is gone and reaped.
inline char processState(const std::string& statFile)
{
    const std::string stat  = VyrTest::readFile(statFile);
    const size_t      close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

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
