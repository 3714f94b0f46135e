#pragma once
// How long tests wait, so that the suite passes on a machine busy with other work. A guard against a
// hang counts the processor time of the work it guards, which a busy machine does not stretch. What
// waits on another process that needs little processor time (the X server showing a window, drawing
// a frame, handing over an event) gets a clock allowance far above what it takes on an idle
// machine, since a starved X server stretches it many times over.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace VyrTest {

// For waits on the window system: a window shown, exposed or activated, a dialog, a frame, a
// queued event handed on. Idle, these take milliseconds; Qt's own default (5 s) is too short when
// the machine runs several times as many busy processes as it has processors.
constexpr int WindowWaitMilliseconds = 60000;

// How many times longer a sanitized build's helpers may take: the shader trial gives a helper run
// under AddressSanitizer three times its bounds and one under ThreadSanitizer five times, so what
// waits for a trial waits as much longer.
#if defined(__SANITIZE_ADDRESS__)
#define VYR_TEST_SANITIZED_SLOWDOWN 3
#elif defined(__SANITIZE_THREAD__)
#define VYR_TEST_SANITIZED_SLOWDOWN 5
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_TEST_SANITIZED_SLOWDOWN 3
#elif __has_feature(thread_sanitizer)
#define VYR_TEST_SANITIZED_SLOWDOWN 5
#endif
#endif
#ifndef VYR_TEST_SANITIZED_SLOWDOWN
#define VYR_TEST_SANITIZED_SLOWDOWN 1
#endif
constexpr int SanitizedSlowdown = VYR_TEST_SANITIZED_SLOWDOWN;

// The clock's last resort for a guarded child that uses no processor time (blocked on something
// that never comes): well above what a busy machine needs, and below CTest's 300 s for a test.
constexpr int ClockLastResortSeconds = 240;

// What a /proc stat file ("/proc/<pid>/stat", "/proc/<pid>/task/<tid>/stat") holds after the
// command name, from the state letter on; empty when it cannot be read (the process is gone and
// reaped). The command name (field 2) may hold blanks and parentheses: the fields after it are
// found from its last ')'.
inline std::string statAfterName(const std::string& statFile)
{
    FILE* file = std::fopen(statFile.c_str(), "r");
    if (!file)
        return std::string();
    char text[1024];
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    const std::string stat(text);
    const size_t close = stat.rfind(") ");
    return close == std::string::npos ? std::string() : stat.substr(close + 2);
}

// The state letter of a process or thread ('R', 'S', 'Z' for a zombie ...); 0 once it is gone
// and reaped.
inline char processState(const std::string& statFile)
{
    const std::string fields = statAfterName(statFile);
    return fields.empty() ? 0 : fields[0];
}

// The processor time the process `pid` (all its threads) has used, in seconds; -1 when it cannot
// be read (the process is gone or was reaped).
inline double processorSeconds(pid_t pid)
{
    const std::string fields = statAfterName("/proc/" + std::to_string(pid) + "/stat");
    // utime and stime are fields 14 and 15, in clock ticks.
    unsigned long long utime = 0, stime = 0;
    if (fields.empty()
        || std::sscanf(fields.c_str(), "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1.0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits until the process `pid` (not the caller's child) has ended: whether it did before it used
// `processorSeconds`, and before the clock's last resort ran out while it used none.
inline bool endsWithinProcessorTime(pid_t pid, double processorSeconds)
{
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    double used = VyrTest::processorSeconds(pid);
    auto lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(ClockLastResortSeconds);
    for (char state = processState(stat); state != 0 && state != 'Z'; state = processState(stat)) {
        const double now = VyrTest::processorSeconds(pid);
        if (now > processorSeconds)
            return false;
        if (now > used) {
            used = now;
            lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(ClockLastResortSeconds);
        } else if (std::chrono::steady_clock::now() > lastResort)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace VyrTest
