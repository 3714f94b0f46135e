// The shader trial helper on the calling side's own clock and looks: a helper the driver crashes
// in, or whose trial passes its processor time or memory, is ended with the reason told and the
// next program starts a new one; one that ended before it took a program is started again once,
// and a run gives up on helpers that keep doing so; one that stops reading or answering, or reads
// its request too slowly, is ended and the run tries no more; none outlives its program. The
// stand-ins of the helper are ShaderTrialStandIn's.
#include "GLTestSupport.h"
#include "ShaderHelperTests.h"
#include "ShaderTexts.h"
#include "SlowMachine.h"
#include "TempDir.h"
#include "TrialContextTest.h"

#include "OSGHelperProcess.h"
#include "OSGShaderTrial.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

extern char** environ;

using namespace OSG;
using OSGTest::HelperForTest;
using OSGTest::processEnded;
using OSGTest::runningChildOf;
using OSGTest::startsIn;
using Trial = ShaderTrialProcess::Trial;

namespace
{

const std::string GreenFragment = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// A program the driver works on for more than 40 s of processor time.
const std::string SlowFragment = "#version 430 compatibility\n"
                                 "layout(std430, binding = 0) buffer B { float v[4096]; float v2[4096]; };\n"
                                 "void main() { v2 = v; gl_FragColor = vec4(1.0); }\n";

// A program the driver grows by some 45 MiB a second on.
const std::string LargeFragment = "#version 430 compatibility\n"
                                  "layout(std430, binding = 0) buffer B { float v[1048576]; };\n"
                                  "float[1048576] f() { return v; }\n"
                                  "uniform int k;\nvoid main() { gl_FragColor = vec4(f()[k]); }\n";

// A crash of the helper, as the reason tells it: the driver's signal, or under a sanitizer the
// sanitizer's exit code, 1 for AddressSanitizer's and 66 for ThreadSanitizer's (its report is on
// this test's output).
::testing::AssertionResult endedWithACrash(const std::string& why)
{
#ifdef OSG_HELPER_SANITIZED
    const bool crashed = why.find("crashed on it in its trial (SIGSEGV)") != std::string::npos ||
                         why.find("crashed on it in its trial (a sanitizer's report, exit code ") != std::string::npos;
#else
    const bool crashed = why.find("the driver crashed on it in its trial (SIGSEGV)") != std::string::npos;
#endif
    if(crashed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not a crash: " << why;
}

class ShaderTrialProcessGLTest : public OSGTest::TrialContextTest
{
  protected:
    // Tries `fragment` on the window's context within `seconds`, `memoryBytes` and `clockSeconds`.
    Trial tryFragment(const std::string& fragment, double seconds = 60, UInt64 memoryBytes = UInt64(1) << 30,
                      double clockSeconds = 0)
    {
        return OSGTest::tryFragment(context, fragment, seconds, memoryBytes, clockSeconds);
    }

    // As tryFragment (within `clockSeconds` when given), on a thread of its own: the trial, or a
    // failure when it did not come back before the clock's last resort (the helpers noted in
    // `starts` are ended from then on, so that the trial ends).
    Trial tryGuarded(const std::string& fragment, const std::string& starts, double clockSeconds = 0)
    {
        std::atomic<bool> done{false};
        Trial             trial;
        std::thread       tries([&] {
            trial = tryFragment(fragment, 60, UInt64(1) << 30, clockSeconds);
            done  = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
        while(!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool inTime = done;
        while(!done)
        {
            for(const pid_t pid : startsIn(starts))
                ::kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        tries.join();
        if(!inTime)
        {
            ADD_FAILURE() << "the trial did not end";
            trial.outcome = Trial::NotTried;
            trial.why     = "not tried in time";
        }
        return trial;
    }
};

TEST_F(ShaderTrialProcessGLTest, AHelperThatFailsIsEndedWithWhyAndTheNextProgramStartsANewOne)
{
    {
        VyrTest::TempDir  folder;
        const std::string starts = folder.file("starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn({SHADER_TRIAL_STAND_IN, "crashes", starts});
        const Trial   crashed = tryFragment(GreenFragment);
        EXPECT_EQ(crashed.outcome, Trial::Refused);
        EXPECT_TRUE(endedWithACrash(crashed.why));
        ASSERT_EQ(startsIn(starts).size(), 1u);
        EXPECT_TRUE(processEnded(startsIn(starts)[0]));
    }
    HelperForTest newHelper;
    const Trial   first = tryFragment(GreenFragment);
    ASSERT_EQ(first.outcome, Trial::Drawn);
    // The run's first helper is no refusal's cost.
    EXPECT_FALSE(first.restarted);
    EXPECT_EQ(first.restartSeconds, 0.0);

    const Trial slow = tryFragment(SlowFragment, 0.5);
    EXPECT_EQ(slow.outcome, Trial::Refused);
    EXPECT_EQ(slow.why, "it took more than 0.5 s of processor time in its trial by the driver");
    // Its bound, and the grace the looks may be late by.
    EXPECT_GE(slow.seconds, 0.5);
    EXPECT_LT(slow.seconds, 2.5);
    // The next trial tells the helper started in place of the one the refusal ended, and what its
    // start and context took; the one after it, none.
    const Trial afterSlow = tryFragment(GreenFragment);
    EXPECT_EQ(afterSlow.outcome, Trial::Drawn);
    EXPECT_TRUE(afterSlow.restarted);
    EXPECT_GT(afterSlow.restartSeconds, 0.0);
    EXPECT_FALSE(tryFragment(GreenFragment).restarted);

    const Trial large = tryFragment(LargeFragment, 60, UInt64(64) << 20);
    EXPECT_EQ(large.outcome, Trial::Refused);
    EXPECT_EQ(large.why, "it took more than 64 MiB of memory in its trial by the driver");
    EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
}

void interrupted(int) {}

TEST_F(ShaderTrialProcessGLTest, AHelperThatEndsWhileSignalsInterruptTheWaitIsReported)
{
    // A timer's signal interrupts the wait for the answer again and again; the helper then
    // crashes. Its end is told, not taken for one more interruption: a wait that went on would
    // spin on the closed socket for ever (the guard below ends it on the processor time it burns).
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest     standIn({SHADER_TRIAL_STAND_IN, "crashes", starts});
    std::atomic<bool> done{false};
    std::thread       guard([&] {
        sigset_t timer;
        sigemptyset(&timer);
        sigaddset(&timer, SIGALRM);
        ::pthread_sigmask(SIG_BLOCK, &timer, nullptr);
        while(!done)
        {
            if(HelperProcess::processorSeconds() > 20)
            {
                std::fprintf(stderr, "the wait for a crashed helper spins\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    struct sigaction  action
    {};
    action.sa_handler = interrupted; // no SA_RESTART: each signal interrupts the wait
    struct sigaction before
    {};
    ::sigaction(SIGALRM, &action, &before);
    const itimerval every{{0, 500}, {0, 500}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    const Trial     crashed = tryFragment(GreenFragment);
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    done = true;
    guard.join();
    EXPECT_EQ(crashed.outcome, Trial::Refused);
    EXPECT_EQ(crashed.why, "the driver crashed on it in its trial (SIGSEGV)");
}

TEST_F(ShaderTrialProcessGLTest, AHelperThatEndedBeforeItTookAProgramIsStartedAgainOnceAndARunGivesUpOnSuch)
{
    VyrTest::TempDir folder;
    {
        SCOPED_TRACE("killed while it waited for a program");
        HelperForTest newHelper;
        ASSERT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
        const pid_t helper = runningChildOf(::getpid());
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, SIGKILL), 0);
        // Once it is gone (a zombie until the next program finds it ended).
        while(!processEnded(helper))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Trial again = tryFragment(GreenFragment);
        EXPECT_EQ(again.outcome, Trial::Drawn) << again.why;
    }
    {
        SCOPED_TRACE("ends at its first start");
        const std::string starts = folder.file("first.starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn({SHADER_TRIAL_STAND_IN, "ends-at-start", starts, "1", ShaderTrialProcess::helperPath()});
        EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
        EXPECT_EQ(startsIn(starts).size(), 2u);
    }
    {
        // Each program sends its request once more, not again and again, and the run gives up
        // after a few such starts in a row: no program costs a start after that.
        SCOPED_TRACE("ends at every start");
        const std::string starts = folder.file("every.starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn(
            {SHADER_TRIAL_STAND_IN, "ends-at-start", starts, "1000", ShaderTrialProcess::helperPath()});
        const Trial first = tryFragment(GreenFragment);
        EXPECT_EQ(first.outcome, Trial::NotTried);
        EXPECT_NE(first.why.find("ended with exit code 1 before it made its context"), std::string::npos) << first.why;
        EXPECT_EQ(startsIn(starts).size(), 2u);
        for(int i = 0; i < 40; ++i)
        {
            const Trial later = tryFragment(GreenFragment + "// " + std::to_string(i) + "\n");
            EXPECT_EQ(later.outcome, Trial::NotTried);
        }
        EXPECT_EQ(startsIn(starts).size(), std::size_t(ShaderTrialProcess::UntakenEnds));
        EXPECT_NE(tryFragment(GreenFragment).why.find("ended before it took a program at 3 starts in a row"),
                  std::string::npos);
    }
}

TEST_F(ShaderTrialProcessGLTest, AHelperThatStopsReadingOrAnsweringIsEndedAsHungAndTheRunTriesNoMore)
{
    // A program of 2 MB is more than the helper's socket holds: the calling program must not wait
    // in its write for a helper that reads nothing.
    const std::string large = OSGTest::twoMebibyteShader("gl_FragColor = vec4(1.0);");
    struct HangCase
    {
        const char* mode;
        std::string text;
        double      hungSeconds;
        const char* why;
    };
    const HangCase cases[] = {
        // A short watch: a stand-in that waits for ever is hung however long it is watched.
        {"never-reads", large, 2, "it hung"},
        {"never-answers", GreenFragment, 2, "it hung"},
        // 64 bytes every 20 ms (it would take the helper ten minutes to read): ended once the
        // clock's bound on a request of its size passes, long before it could be seen hung.
        {"reads-slowly", large, ShaderTrialProcess::HungSeconds, "it did not take its request of"},
    };
    VyrTest::TempDir folder;
    for(const HangCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const std::string starts = folder.file(std::string(c.mode) + ".starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn({SHADER_TRIAL_STAND_IN, c.mode, starts}, c.hungSeconds);
        const Trial   trial = tryGuarded(c.text, starts);
        EXPECT_EQ(trial.outcome, Trial::NotTried);
        EXPECT_NE(trial.why.find(c.why), std::string::npos) << trial.why;
        EXPECT_NE(trial.why.find("no program is tried after that"), std::string::npos) << trial.why;
        const Trial after = tryFragment(GreenFragment);
        EXPECT_EQ(after.outcome, Trial::NotTried);
        EXPECT_EQ(after.why, trial.why);
        const std::vector<pid_t> pids = startsIn(starts);
        ASSERT_EQ(pids.size(), 1u) << "a helper was started after the hang";
        EXPECT_TRUE(processEnded(pids[0])) << "the hung helper was left running";
    }
    // A new helper of the program's own tries again.
    HelperForTest newHelper;
    EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
}

// A helper that took its request and then works on for ever, whatever it might tell, is ended
// by the calling side's own look at its processor time.
TEST_F(ShaderTrialProcessGLTest, AHelperThatWorksOnIsEndedByTheCallingSidesLooks)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "spins", starts});
    const Trial   trial = tryFragment(GreenFragment, 0.5);
    EXPECT_EQ(trial.outcome, Trial::Refused);
    EXPECT_EQ(trial.why, "it took more than 0.5 s of processor time in its trial by the driver");
    const std::vector<pid_t> pids = startsIn(starts);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(processEnded(pids[0]));
}

// What a helper started, and the helper's work on the clock, count to its trial; its start is
// bounded in memory as a trial is. Each stand-in is ended by the bound it passes, with what it
// started, whether this program leaves the ends of its children to the system (it ignores
// SIGCHLD) or not. The rooms are a sanitized build's factor larger, as its bounds are: a sanitized
// stand-in holds some 30 MiB more at its start.
TEST_F(ShaderTrialProcessGLTest, AHelperIsEndedWithWhatItStartedByEachBoundOfItsTrial)
{
    struct BoundCase
    {
        const char*              mode;
        std::vector<std::string> arguments; // after the file of starts
        double                   seconds;
        UInt64                   memoryBytes;
        double                   clockSeconds; // 0: the one the processor time gives
        Trial::Outcome           outcome;
        std::string              why;
    };
    const UInt64      factor = UInt64(ShaderTrial::figures().slowdown);
    const UInt64      room   = (UInt64(32) << 20) * factor;
    const std::string more = std::to_string(64 * factor), roomText = std::to_string(32 * factor) + " MiB";
    const BoundCase   cases[] = {
          // 20 ms of processor time every 200 ms: ended on the clock (a second here).
        {"drips", {}, 60, UInt64(1) << 30, 1, Trial::Refused, "it did not end in 1 s in its trial by the driver"},
        // A child left by its parent takes the memory, or the processor time.
        {"forks",
           {"report", more},
           60,
           room,
           0,
           Trial::Refused,
           "it took more than " + roomText + " of memory in its trial by the driver"},
        {"forks",
           {"report", "1"},
           0.5,
           UInt64(1) << 30,
           0,
           Trial::Refused,
           "it took more than 0.5 s of processor time in its trial by the driver"},
        // So does a descendant that left the helper's group and session, left by its parent.
        {"escapes",
           {"report", more},
           60,
           room,
           0,
           Trial::Refused,
           "it took more than " + roomText + " of memory in its trial by the driver"},
        {"escapes",
           {"report", "1"},
           0.5,
           UInt64(1) << 30,
           0,
           Trial::Refused,
           "it took more than 0.5 s of processor time in its trial by the driver"},
        // Before it said it made its context.
        {"grows-at-start",
           {more},
           60,
           room,
           0,
           Trial::NotTried,
           "the shader trial helper was ended: it took more than " + roomText + " of memory to make its context"},
    };
    VyrTest::TempDir folder;
    for(const bool ignored : {false, true})
    {
        struct sigaction before
        {};
        struct sigaction ignore
        {};
        ignore.sa_handler = ignored ? SIG_IGN : SIG_DFL;
        ::sigaction(SIGCHLD, &ignore, &before);
        int run = 0;
        for(const BoundCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.mode) + (ignored ? ", SIGCHLD ignored" : ""));
            const std::string starts = folder.file(std::to_string(++run) + (ignored ? "i" : "") + ".starts");
            const std::string report = starts + ".report";
            ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
            std::vector<std::string> command = {SHADER_TRIAL_STAND_IN, c.mode, starts};
            for(const std::string& argument : c.arguments)
                command.push_back(argument == "report" ? report : argument);
            HelperForTest standIn(command);
            const Trial   trial = tryFragment(GreenFragment, c.seconds, c.memoryBytes, c.clockSeconds);
            EXPECT_EQ(trial.outcome, c.outcome);
            EXPECT_EQ(trial.why, c.why);
            const std::vector<pid_t> pids = startsIn(starts);
            ASSERT_EQ(pids.size(), 1u);
            EXPECT_TRUE(processEnded(pids[0]));
            if(c.arguments.size() > 1)
            {
                const std::vector<pid_t> left = startsIn(report);
                ASSERT_EQ(left.size(), 1u) << "the helper's child did not tell itself";
                // Handed to init once the helper ended, which reaps it once it ends.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while(!processEnded(left[0]) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_TRUE(processEnded(left[0])) << "the helper's child outlived it";
                if(!processEnded(left[0]))
                    ::kill(left[0], SIGKILL);
            }
        }
        ::sigaction(SIGCHLD, &before, nullptr);
    }
    // A helper that neither uses nor waits for a processor for half the clock's bound (a second
    // here) is hung, as a helper stopped from outside: the run tries no more.
    const std::string starts = folder.file("hung.starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "waits", starts});
    const Trial   trial = tryGuarded(GreenFragment, starts, 1);
    EXPECT_EQ(trial.outcome, Trial::NotTried);
    EXPECT_EQ(
        trial.why.rfind("the shader trial helper was ended: it hung: it neither used nor waited for a processor", 0),
        0u)
        << trial.why;
    EXPECT_NE(trial.why.find("no program is tried after that"), std::string::npos) << trial.why;
}

// A descendant of the helper that left its group and session, and holds the helper's socket,
// ends with the helper when the helper is killed from outside in a trial: its trial then notes the
// helper's end (the socket stays open) and tries the program once more in a new helper, whose own
// such descendant takes the trial's processor time. Neither descendant is left.
TEST_F(ShaderTrialProcessGLTest, ADescendantInASessionOfItsOwnEndsWhenItsHelperIsKilled)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("descendants");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "escapes", starts, report, "1"});
    Trial         trial;
    std::thread   tries([&] { trial = tryFragment(GreenFragment, 2); });
    // Once the first descendant has worked a while (the trial's looks have seen it), its helper is
    // killed. (Should it never work, the trial ends on its bound all the same.)
    const auto lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while(std::chrono::steady_clock::now() < lastResort &&
          (startsIn(report).empty() || VyrTest::processorSeconds(startsIn(report)[0]) < 0.3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<pid_t> first = startsIn(starts);
    ASSERT_FALSE(first.empty());
    ::kill(first[0], SIGKILL);
    tries.join();
    EXPECT_EQ(trial.outcome, Trial::Refused) << trial.why;
    EXPECT_EQ(trial.why, "it took more than 2 s of processor time in its trial by the driver");
    EXPECT_EQ(startsIn(starts).size(), 2u);
    const std::vector<pid_t> left = startsIn(report);
    ASSERT_EQ(left.size(), 2u);
    for(const pid_t pid : left)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while(!processEnded(pid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(processEnded(pid)) << "a descendant of a helper outlived it";
        if(!processEnded(pid))
            ::kill(pid, SIGKILL);
    }
}

// The clock of a trial leaves out what the helper waited for a processor: a stand-in that works
// 0.6 s of processor time on a processor it shares with three threads that spin takes some 2.4 s
// of the clock, and its trial, bounded at 1.2 s of the clock, draws all the same. (Waits are the
// scheduler's own count; the machine's other work only adds to them.)
TEST_F(ShaderTrialProcessGLTest, ATrialsClockLeavesOutItsWaitsForAProcessor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int processor = -1;
    for(int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        processor = CPU_ISSET(cpu, &allowed) ? cpu : processor;
    ASSERT_GE(processor, 0);
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest     standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0.6", std::to_string(processor)});
    std::atomic<bool> done{false};
    std::vector<std::thread> spinners;
    for(int i = 0; i < 3; ++i)
        spinners.emplace_back([&done, processor] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            ::pthread_setaffinity_np(::pthread_self(), sizeof(one), &one);
            // A guard on this process's processor time: the trial's end stops them long before.
            while(!done && HelperProcess::processorSeconds() < 60)
            {}
        });
    const auto                          before = std::chrono::steady_clock::now();
    const Trial                         trial  = tryFragment(GreenFragment, 10, UInt64(1) << 30, 1.2);
    const std::chrono::duration<double> clock  = std::chrono::steady_clock::now() - before;
    done                                       = true;
    for(std::thread& spinner : spinners)
        spinner.join();
    EXPECT_EQ(trial.outcome, Trial::Drawn) << trial.why;
    // Its work, as /proc counts it in ticks.
    EXPECT_GE(trial.seconds, 0.55);
    // The stand-in had a quarter of its processor, or less.
    EXPECT_GT(clock.count(), 1.2);
    EXPECT_LT(trial.clockSeconds, 1.2);
    EXPECT_GE(trial.clockSeconds, 0.5);
}

// A start is bounded on the clock too (the run's own 40 s here 1 s): a helper that works a little
// and often from its start, and never makes its context, is ended, and no program is tried in that
// kind of context after it.
TEST_F(ShaderTrialProcessGLTest, AHelperThatDripsAtItsStartIsEndedOnTheStartsClock)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "drips-at-start", starts}, ShaderTrialProcess::HungSeconds, 1);
    const Trial   trial = tryGuarded(GreenFragment, starts);
    EXPECT_EQ(trial.outcome, Trial::NotTried);
    EXPECT_EQ(trial.why, "the shader trial helper was ended: it did not make its context in 1 s");
    const std::vector<pid_t> pids = startsIn(starts);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(processEnded(pids[0]));
    EXPECT_EQ(tryFragment(GreenFragment).why, trial.why);
    EXPECT_EQ(startsIn(starts).size(), 1u);
}

// The bounds on the clock the guide gives: a trial's (twice its 30 s of processor time), a start's
// (its 10 s and 30 s more), and a request's (10 s and a second a MiB).
TEST(ShaderTrialProcess, TheClocksBoundsAreTheGuides)
{
    EXPECT_EQ(ShaderTrialProcess::clockSeconds(30), 60);
    EXPECT_EQ(ShaderTrialProcess::StartSeconds, 10);
    EXPECT_EQ(ShaderTrialProcess::clockSeconds(ShaderTrialProcess::StartSeconds), 40);
    EXPECT_EQ(ShaderTrialProcess::requestSeconds(0), 10);
    EXPECT_EQ(ShaderTrialProcess::requestSeconds(UInt64(2) << 20), 12);
}

// A helper ended from outside (the kernel's out-of-memory killer, a user's kill) says nothing of
// the program it tried: the program is tried once more in a new helper, and a second such end
// leaves it untried, not refused.
TEST_F(ShaderTrialProcessGLTest, AHelperEndedFromOutsideTriesTheProgramOnceMore)
{
    struct OutsideCase
    {
        int            signal;
        const char*    times;
        Trial::Outcome outcome;
        std::size_t    starts;
    };
    const OutsideCase cases[] = {
        {SIGKILL, "1", Trial::Drawn, 2},
        {SIGTERM, "1", Trial::Drawn, 2},
        {SIGKILL, "2", Trial::NotTried, 2},
    };
    VyrTest::TempDir folder;
    for(const OutsideCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.signal) + " at " + c.times + " starts");
        const std::string starts = folder.file(std::to_string(c.signal) + "." + c.times + ".starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn({SHADER_TRIAL_STAND_IN, "killed-in-trial", starts, std::to_string(c.signal), c.times,
                               ShaderTrialProcess::helperPath()});
        const Trial   trial = tryFragment(GreenFragment);
        EXPECT_EQ(trial.outcome, c.outcome) << trial.why;
        EXPECT_EQ(startsIn(starts).size(), c.starts);
        if(c.outcome == Trial::NotTried)
        {
            EXPECT_EQ(trial.why, "the shader trial helper was ended from outside (SIGKILL) in its trial");
            // The run goes on: the next program's helper draws it.
            EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
        }
    }
}

// Twenty kills of the helper from outside, at random moments of a load of 200 programs (in a
// trial, between two, while a helper starts), cost the load at most one program each time two of
// them fall on one program's two trials. (Each new helper costs some 0.4 s of processor time: its
// driver's libraries, its context, and the programs its driver has not seen.)
TEST_F(ShaderTrialProcessGLTest, KillsFromOutsideLeaveALoadsProgramsDrawn)
{
    HelperForTest            newHelper;
    std::mt19937             random(20240611);
    std::atomic<int>         kills{0};
    std::vector<std::thread> killers;
    int                      drawn = 0;
    for(int i = 0; i < 200; ++i)
    {
        // Before every tenth program, a kill some 0 to 40 ms later.
        if(i % 10 == 5)
        {
            const int pause = std::uniform_int_distribution<>(0, 40)(random);
            killers.emplace_back([&kills, pause] {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                // Once a helper runs (one may be starting after a kill just before).
                for(int look = 0; look < 1000; ++look)
                {
                    const pid_t helper = runningChildOf(::getpid());
                    if(helper > 0 && ::kill(helper, SIGKILL) == 0)
                    {
                        ++kills;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        const Trial trial = tryFragment("#version 120\nuniform float k;\nvoid main() { gl_FragColor = vec4(k * " +
                                        std::to_string(i) + ".0, 1.0, 0.0, 1.0); }\n");
        drawn += trial.outcome == Trial::Drawn ? 1 : 0;
        if(trial.outcome != Trial::Drawn)
            std::printf("program %d: %s\n", i, trial.why.c_str());
    }
    for(std::thread& killer : killers)
        killer.join();
    EXPECT_EQ(kills, 20);
    EXPECT_GE(drawn, 195);
}

// A helper holds no descriptor of this program but those handed to it (its socket, on its standard
// input and output, and its standard error): not one that a library opened without close-on-exec.
TEST_F(ShaderTrialProcessGLTest, AHelperHoldsOnlyTheDescriptorsHandedToIt)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("descriptors");
    const std::string held = folder.file("held");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report) && folder.holds(held));
    const int file = ::open(held.c_str(), O_WRONLY | O_CREAT, 0600);
    int       ends[2];
    ASSERT_GE(file, 0);
    ASSERT_EQ(::pipe(ends), 0);
    HelperForTest standIn(
        {SHADER_TRIAL_STAND_IN, "lists-descriptors", starts, report, ShaderTrialProcess::helperPath()});
    const Trial trial = tryFragment(GreenFragment);
    ::close(file);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(trial.outcome, Trial::Drawn) << trial.why;
    EXPECT_EQ(VyrTest::readFile(report), "0\n1\n2\n");
}

TEST_F(ShaderTrialProcessGLTest, AHelperFileThatCannotRunIsNamedWithWhyAndNothingIsTried)
{
    VyrTest::TempDir  folder;
    const std::string plain = folder.write("OSGShaderTrial", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    const std::string directory = folder.file("bin");
    ASSERT_TRUE(folder.holds(directory));
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    const std::pair<std::string, const char*> cases[] = {
        {folder.file("missing/OSGShaderTrial"), "is missing"},
        {plain, "is not executable"},
        {directory, "is not executable"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        HelperForTest file({c.first});
        const Trial   trial = tryFragment(GreenFragment);
        EXPECT_EQ(trial.outcome, Trial::NotTried);
        EXPECT_EQ(trial.why, "the shader trial helper '" + c.first + "' " + c.second);
    }
}

// Runs ShaderHelperUser with `arguments` to its end: its exit status and when it ended.
std::pair<int, std::chrono::steady_clock::time_point> runHelperUser(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), SHADER_HELPER_USER);
    std::vector<char*> argv;
    for(std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    pid_t child  = 0;
    int   status = -1;
    if(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
    {
        while(::waitpid(child, &status, 0) < 0 && errno == EINTR)
            ;
    }
    return {status, std::chrono::steady_clock::now()};
}

TEST(ShaderTrialProcess, NoHelperOutlivesItsProgram)
{
    VyrTest::TempDir  folder;
    const std::string report = folder.file("report"), starts = folder.file("starts");
    const std::string escaped = folder.file("escaped.starts"), descendants = folder.file("descendants");
    ASSERT_TRUE(folder.holds(report) && folder.holds(starts) && folder.holds(escaped) && folder.holds(descendants));
    struct EndCase
    {
        const char*              what;
        std::vector<std::string> arguments;
        bool                     crashes;
        // The helper's process id, once the program has ended.
        std::function<pid_t()> helper;
    };
    const EndCase cases[] = {
        // The kernel ends the helper: one that went on would work on its program for minutes.
        {"a program that crashes while its helper works",
         {"crash-while-trying", report},
         true,
         [&] {
             std::string word;
             long        pid = 0;
             std::ifstream(report) >> word >> pid;
             return pid_t(pid);
         }},
        // The program's end ends it: the helper would wait for ever.
        {"a program that ends while its helper reads nothing",
         {"exit-while-trying", starts, SHADER_TRIAL_STAND_IN, "never-reads", starts},
         false,
         [&] {
             const std::vector<pid_t> pids = startsIn(starts);
             return pids.size() == 1 ? pids[0] : pid_t(0);
         }},
        // The program's end ends its helper's descendant that left the helper's group and session
        // (it ends once that descendant told itself): one left would work for ever.
        {"a program that ends while its helper's descendant in a session of its own works",
         {"exit-while-trying", descendants, SHADER_TRIAL_STAND_IN, "escapes", escaped, descendants, "1"},
         false,
         [&] {
             const std::vector<pid_t> pids = startsIn(descendants);
             return pids.size() == 1 ? pids[0] : pid_t(0);
         }},
    };
    for(const EndCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto [status, endedAt] = runHelperUser(c.arguments);
        if(c.crashes)
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const pid_t helper = c.helper();
        ASSERT_GT(helper, 0) << "no helper was told";
        while(!processEnded(helper) && std::chrono::steady_clock::now() - endedAt < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(processEnded(helper)) << "the helper, or its descendant, runs 10 s after its program ended";
        if(!processEnded(helper))
            ::kill(helper, SIGKILL);
    }
}

// The kernel ends a helper with the thread that started it: a helper started for a program tried
// on a thread that then ends serves the next programs all the same.
TEST_F(ShaderTrialProcessGLTest, AHelperStartedForAThreadThatEndsServesOn)
{
    HelperForTest newHelper;
    std::thread([this] { EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn); }).join();
    const pid_t helper = runningChildOf(::getpid());
    ASSERT_GT(helper, 0);
    // The kernel's signal follows the thread's end at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(processEnded(helper)) << "the helper ended with the thread";
    EXPECT_EQ(tryFragment(GreenFragment).outcome, Trial::Drawn);
    EXPECT_EQ(runningChildOf(::getpid()), helper);
}

// The run keeps one helper: a trial on a helper that has already worked is bounded and timed from
// its own request, not from the helper's start. Here each trial works 0.8 s within a bound of 1 s:
// counted from the helper's start, the second would tell 1.6 s, and the third pass the bound and
// the second of grace the looks have past it.
TEST_F(ShaderTrialProcessGLTest, ATrialOnAHelperThatHasWorkedCountsFromItsRequest)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0.8"});
    for(int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("trial " + std::to_string(i));
        const Trial trial = tryFragment(GreenFragment, 1);
        EXPECT_EQ(trial.outcome, Trial::Drawn) << trial.why;
        // Its work, and what the stand-in's reading, writing and the looks add.
        EXPECT_GE(trial.seconds, 0.75);
        EXPECT_LT(trial.seconds, 1.1);
    }
    EXPECT_EQ(startsIn(starts).size(), 1u);
    EXPECT_EQ(OSGTest::requestsIn(report).size(), 3u);
}

// The helper's own backstop (its limit of processor time) counts from the request too: a helper
// that has worked longer than a trial's bound and the backstop's margin before it (6.2 s here, its
// start's work) draws the next program all the same, not ended by the kernel.
TEST_F(ShaderTrialProcessGLTest, TheHelpersBackstopCountsFromTheRequest)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "works-then-runs", starts, "6.2", ShaderTrialProcess::helperPath()});
    const Trial   trial = tryFragment(GreenFragment, 1);
    EXPECT_EQ(trial.outcome, Trial::Drawn) << trial.why;
    EXPECT_EQ(startsIn(starts).size(), 1u);
}

} // namespace
