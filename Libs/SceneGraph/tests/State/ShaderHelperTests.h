// What the tests of the shader trial helper share: a trial of a fragment program, a program larger
// than the helper's socket holds, and what they look for in the processes (the helper a process runs, the starts its
// stand-ins, testprogram/ShaderTrialStandIn.cpp, noted, whether a helper has ended).
#pragma once

#include "OSGGL.h"
#include "OSGShaderTrialProcess.h"
#include "SlowMachine.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace OSGTest
{

// Tries `fragment` alone as a program on a context `context` describes, within `seconds` of
// processor time, `memoryBytes` and `clockSeconds` (0: the clock's bound that follows from the
// processor time), on stacks deeper than any program of the tests needs.
inline OSG::ShaderTrialProcess::Trial tryFragment(const OSG::ShaderTrialContext::Description& context,
                                                  const std::string& fragment, double seconds = 60,
                                                  OSG::UInt64 memoryBytes  = OSG::UInt64(1) << 30,
                                                  double      clockSeconds = 0)
{
    OSG::ShaderTrialProcess::Request request;
    request.shaders           = {{GL_FRAGMENT_SHADER, fragment}};
    request.compileStackBytes = std::size_t(256) << 20;
    request.drawStackBytes    = std::size_t(1) << 20;
    OSG::ShaderTrialProcess::Bounds bounds;
    bounds.seconds      = seconds;
    bounds.memoryBytes  = memoryBytes;
    bounds.clockSeconds = clockSeconds;
    return OSG::ShaderTrialProcess::tryProgram(context, request, bounds);
}

// The helper of this process (started from `command`, the helper beside the library when empty),
// taken for hung after `hungSeconds`, its start bounded on the clock at `startClockSeconds` (0: the
// run's own); back to the helper beside the library at the end.
class HelperForTest
{
  public:
    explicit HelperForTest(const std::vector<std::string>& command = {},
                           double hungSeconds = OSG::ShaderTrialProcess::HungSeconds, double startClockSeconds = 0)
    {
        OSG::ShaderTrialProcess::setHelperForTests(command, hungSeconds, startClockSeconds);
    }
    ~HelperForTest() { OSG::ShaderTrialProcess::setHelperForTests({}); }
    HelperForTest(const HelperForTest&)            = delete;
    HelperForTest& operator=(const HelperForTest&) = delete;
};

// The lines of numbers a stand-in of `answers` noted, one a request: its compile stack's bytes
// and its backstop's seconds.
inline std::vector<std::pair<double, double>> requestsIn(const std::string& path)
{
    std::vector<std::pair<double, double>> requests;
    std::ifstream                          in(path);
    for(double stack = 0, seconds = 0; in >> stack >> seconds;)
        requests.emplace_back(stack, seconds);
    return requests;
}

// A program text of 2 MiB (the helper's socket holds some 200 KiB) of plain declarations, ending
// in `last`.
inline std::string twoMebibyteShader(const std::string& last)
{
    std::string text = "#version 120\nvoid main() {\n";
    for(int i = 0; text.size() < (std::size_t(2) << 20); ++i)
        text += "float a" + std::to_string(i) + " = 1.0;\n";
    return text + last + "\n}\n";
}

// Whether process `pid` has ended (reaped, or a zombie that its new parent has yet to reap).
inline bool processEnded(pid_t pid)
{
    const char state = VyrTest::processState("/proc/" + std::to_string(pid) + "/stat");
    return state == 0 || state == 'Z';
}

// A child process of `parent` that has not ended, 0 when there is none: its helper, for a
// process that starts no other.
inline pid_t runningChildOf(pid_t parent)
{
    DIR* processes = ::opendir("/proc");
    if(processes == nullptr)
        return 0;
    pid_t found = 0;
    while(const dirent* entry = ::readdir(processes))
    {
        const pid_t       pid  = pid_t(std::atol(entry->d_name));
        const std::string stat = pid > 0 ? VyrTest::statAfterName("/proc/" + std::to_string(pid) + "/stat") : "";
        int               of   = 0;
        if(std::sscanf(stat.c_str(), "%*c %d", &of) == 1 && of == parent && stat[0] != 'Z')
        {
            found = pid;
            break;
        }
    }
    ::closedir(processes);
    return found;
}

// The process ids a stand-in noted in its file of starts, one a start.
inline std::vector<pid_t> startsIn(const std::string& path)
{
    std::vector<pid_t> pids;
    std::ifstream      in(path);
    for(long pid = 0; in >> pid;)
        pids.push_back(pid_t(pid));
    return pids;
}

} // namespace OSGTest
