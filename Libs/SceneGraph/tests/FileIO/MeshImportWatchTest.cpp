// When the calling program ends a mesh import's helper: past the memory in use or the
// processor time, or when it hangs. The looks at the helper are made up here, so long
// stretches of the clock take no time: a helper that a busy machine starves, or one that is
// slow, is never taken for hung, however long it takes.
#include "OSGHelperProcess.h"

#include "MeshImportTestProcesses.h"
#include "SlowMachine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace OSG;
using namespace OSG::HelperProcess;

namespace
{

const UInt64 Memory = UInt64(1) << 30;
const double Cpu    = 30;
const double Hang   = 60;

struct WatchCase
{
    const char* what;
    // The look at second `t` (one a second).
    std::function<Sample(int t)> look;
    int                          looks;
    Watch::Verdict               verdict; // at the last look, Going at those before
};

Sample at(int t, double cpu, UInt64 resident = 64 << 20, bool waiting = false, double waited = 0)
{
    Sample sample;
    sample.clock    = 1000.0 + t;
    sample.cpu      = cpu;
    sample.resident = resident;
    sample.waiting  = waiting;
    sample.waited   = waited;
    return sample;
}

TEST(MeshImportWatch, EndsAHelperOnlyPastItsBudgetOrWhenItHangs)
{
    const WatchCase cases[] = {
        {"busy within its time", [](int t) { return at(t, 0.9 * t); }, 33, Watch::Going},
        {"busy past its time and a second", [](int t) { return at(t, 0.9 * t); }, 36, Watch::ProcessorTime},
        {"starved by a busy machine for an hour", [](int t) { return at(t, 1.0, 64 << 20, true); }, 3600, Watch::Going},
        {"a tick of processor time a minute for an hour", [](int t) { return at(t, 0.01 * (t / 59)); }, 3600,
         Watch::Going},
        {"blocked just short of the hang time", [](int t) { return at(t, 2.0); }, 60, Watch::Going},
        {"blocked for the hang time", [](int t) { return at(t, 2.0); }, 61, Watch::Hung},
        {"blocked after it worked", [](int t) { return at(t, t < 100 ? 0.2 * t : 20.0); }, 161, Watch::Hung},
        {"at the memory budget", [](int t) { return at(t, t, Memory); }, 5, Watch::Going},
        {"past the memory budget", [](int t) { return at(t, t, t < 4 ? Memory : Memory + 1); }, 5, Watch::MemoryInUse},
        // The calling program stopped for an hour (with the helper, as a stopped job is):
        // the stretch it did not look in is no hang.
        {"not looked at for an hour", [](int t) { return at(t < 10 ? t : t + 3600, 2.0); }, 60, Watch::Going},
    };
    for(const WatchCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Watch watch(Memory, Cpu, Hang);
        for(int t = 0; t + 1 < c.looks; ++t)
            ASSERT_EQ(watch.add(c.look(t)), Watch::Going) << "at second " << t;
        EXPECT_EQ(watch.add(c.look(c.looks - 1)), c.verdict);
    }
}

// A bound on the clock (a shader trial's): past it a helper that works now and then is ended, and
// one that has neither used nor waited for a processor over the last half of it is hung. A stretch
// the calling program did not look in counts as the longest stretch, as for the hang. What the
// helper waited for a processor does not count: a helper that a machine loaded ten times over
// gives a tenth of a processor takes ten times the bound.
TEST(HelperWatch, EndsAHelperPastItsClockAndOneIdleForHalfOfItAsHung)
{
    const WatchCase cases[] = {
        {"a tick of processor time every 10 s, short of the clock", [](int t) { return at(t, 0.01 * (t / 10)); }, 60,
         Watch::Going},
        {"a tick of processor time every 10 s, to the clock", [](int t) { return at(t, 0.01 * (t / 10)); }, 61,
         Watch::ClockTime},
        {"idle over the last half of the clock", [](int t) { return at(t, t < 30 ? 0.5 * t : 15.0); }, 61, Watch::Hung},
        {"idle over less than the last half", [](int t) { return at(t, t < 32 ? 0.5 * t : 16.0); }, 61,
         Watch::ClockTime},
        {"not looked at for an hour", [](int t) { return at(t < 10 ? t : t + 3600, 0.01 * (t / 10)); }, 60,
         Watch::Going},
        {"working an eighth of each second, waiting the rest, short of the clock",
         [](int t) { return at(t, 0.05 * t, 64 << 20, false, 0.875 * t); }, 480, Watch::Going},
        {"working an eighth of each second, waiting the rest, to the clock",
         [](int t) { return at(t, 0.05 * t, 64 << 20, false, 0.875 * t); }, 481, Watch::ClockTime},
        // The scheduler tells a wait once the thread runs again: 7 s of waits told at once every
        // 8 s still count against the clock of the stretches they fell in.
        {"waits told in lumps, a stretch after they fell, short of the clock",
         [](int t) { return at(t, 0.05 * t, 64 << 20, false, 7.0 * (t / 8)); }, 401, Watch::Going},
        // Threads that wait side by side count no more than the clock.
        {"waits told beyond the clock", [](int t) { return at(t, 0.01 * (t / 10), 64 << 20, false, 5.0 * t); }, 3600,
         Watch::Going},
        {"a tick of processor time every 10 s, waiting, to the clock",
         [](int t) { return at(t, 0.01 * (t / 10), 64 << 20, false, t < 30 ? 0.5 * t : 15.0); }, 76, Watch::ClockTime},
    };
    for(const WatchCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Watch watch(Memory, Cpu, Hang);
        watch.boundClock(60);
        for(int t = 0; t + 1 < c.looks; ++t)
            ASSERT_EQ(watch.add(c.look(t)), Watch::Going) << "at second " << t;
        EXPECT_EQ(watch.add(c.look(c.looks - 1)), c.verdict);
    }
}

// The processor time grows as the import opens the files the model names.
TEST(MeshImportWatch, TheProcessorTimeGrowsWithTheFilesOpened)
{
    Watch watch(Memory, Cpu, Hang);
    EXPECT_EQ(watch.add(at(0, 20)), Watch::Going);
    watch.setCpuSeconds(60);
    EXPECT_EQ(watch.add(at(40, 60)), Watch::Going);
    EXPECT_EQ(watch.add(at(42, 61.5)), Watch::ProcessorTime);
}

// A look at a real process: this one, which uses processor time and memory and runs.
TEST(MeshImportWatch, LooksAtAProcessThroughProc)
{
    Sample sample;
    ASSERT_TRUE(look(::getpid(), 1e9, sample));
    EXPECT_GT(sample.resident, UInt64(1) << 20);
    EXPECT_GE(sample.cpu, 0.0);
    EXPECT_TRUE(sample.waiting) << "this thread runs while it looks";
    Sample again;
    ASSERT_TRUE(look(::getpid(), -1, again));
    EXPECT_FALSE(again.waiting) << "not looked up while the processor time grew";
    EXPECT_FALSE(look(0x7ffffff0, 0, sample));
}

// The stand-in of the helper, run as `MeshImportStandIn <arguments>`, killed and reaped at the end.
class StandInProcess
{
  public:
    explicit StandInProcess(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), MESH_IMPORT_STAND_IN);
        std::vector<char*> argv;
        for(std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if(::posix_spawn(&_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            _pid = 0;
    }
    ~StandInProcess()
    {
        if(_pid > 0)
        {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    StandInProcess(const StandInProcess&)            = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    pid_t pid() const { return _pid; }

  private:
    pid_t _pid = 0;
};

// The helper imports on a thread of its own while its main thread waits for it: a helper whose
// import thread runs or waits for a processor is not idle, whatever its main thread does; one
// whose every thread sleeps is. (Looked up with no growth of its processor time, as the watch
// does when the time stands still.)
TEST(MeshImportWatch, LooksAtEveryThreadOfTheHelper)
{
    {
        StandInProcess working({"work", "30", "0"});
        ASSERT_GT(working.pid(), 0);
        ASSERT_TRUE(OSGTest::waitUntil([&] { return VyrTest::processorSeconds(working.pid()) > 0.05; }));
        for(int i = 0; i < 20; ++i)
        {
            Sample sample;
            ASSERT_TRUE(look(working.pid(), 1e9, sample));
            EXPECT_TRUE(sample.waiting) << "look " << i << " of a helper whose import thread works";
            EXPECT_GT(sample.cpu, 0.05);
        }
    }
    // Once every one of its threads sleeps, as /proc tells: its own two, and any a sanitizer's
    // runtime adds. Such a runtime's thread wakes now and then, and a look at that moment rightly
    // sees a thread run, so the looks go on until one falls between its wakes.
    StandInProcess sleeping({"sleep", "600"});
    ASSERT_GT(sleeping.pid(), 0);
    const std::string tasks = "/proc/" + std::to_string(sleeping.pid()) + "/task";
    ASSERT_TRUE(OSGTest::waitUntil([&] {
        std::error_code ec;
        int             threads = 0, asleep = 0;
        for(const auto& task : std::filesystem::directory_iterator(tasks, ec))
        {
            ++threads;
            asleep += VyrTest::processState((task.path() / "stat").string()) == 'S' ? 1 : 0;
        }
        return threads >= 2 && asleep == threads;
    }));
    EXPECT_TRUE(OSGTest::waitUntil([&] {
        Sample sample;
        return look(sleeping.pid(), 1e9, sample) && !sample.waiting;
    })) << "a helper whose every thread sleeps is taken to run";
}

} // namespace
