// The front end reads stages in a helper process of its own: what it answers is what the front
// end weighs in this process, and a helper that crashes, passes its processor time or its memory
// is ended with the reason told, the next stage starting a new one. Each stage is charged its own
// processor time only. A helper that ended before it took a stage is started again once; one that
// stops reading or answering is ended as hung, and the run weighs no more; none outlives its
// program. The stand-ins of the helper are ShaderWeighStandIn's.
#include "OSGHelperProcess.h"
#include "OSGOwnStack.h"
#include "OSGShaderWeighProcess.h"

#include "ShaderHelperTests.h"
#include "SlowMachine.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/time.h>

extern char** environ;

using namespace OSG;
using OSGTest::processEnded;
using OSGTest::runningChildOf;
using OSGTest::startsIn;

namespace
{

const std::string Chain = [] {
    std::string text = "#version 130\nuniform float u; uniform float w;\nvoid main() {\nfloat b0 = gl_FragCoord.x;\n";
    for(int i = 1; i <= 500; ++i)
        text += "float b" + std::to_string(i) + " = b" + std::to_string(i - 1) + "*u+w;\n";
    return text + "gl_FragColor = vec4(b500);\n}\n";
}();

// The front end crashes on a block named like a function declared before it (a program no
// compiler accepts).
const std::string Crashes = "#version 150\nvec4 block() { return vec4(0); }\nout block { vec4 a; } inst;\n"
                            "void main() {}\n";

ShaderWeighProcess::Request requestFor(const std::string& text)
{
    ShaderWeighProcess::Request request;
    request.stage       = ShaderStage::Fragment;
    request.texts       = {text};
    request.memoryBytes = UInt64(1) << 30;
    request.stackBytes  = UInt64(256) << 20;
    request.seconds     = 60;
    return request;
}

// A crash of the helper, as its note tells it: its signal, or under a sanitizer the sanitizer's
// exit code, 1 for AddressSanitizer's and 66 for ThreadSanitizer's (its report is on this test's
// output).
::testing::AssertionResult endedWithACrash(const std::string& note)
{
#ifdef OSG_HELPER_SANITIZED
    const bool crashed = note.find("ended with SIGSEGV") != std::string::npos ||
                         note.find("ended with exit code 1") != std::string::npos ||
                         note.find("ended with exit code 66") != std::string::npos;
#else
    const bool crashed = note.find("ended with SIGSEGV") != std::string::npos;
#endif
    if(crashed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not a crash: " << note;
}

// The helper of this process (started from `command`, the helper beside the library when empty),
// taken for hung after `hungSeconds`; back to the helper beside the library at the end.
class HelperForTest
{
  public:
    explicit HelperForTest(const std::vector<std::string>& command     = {},
                           double                          hungSeconds = ShaderWeighProcess::HungSeconds)
    {
        ShaderWeighProcess::setHelperForTests(command, hungSeconds);
    }
    ~HelperForTest() { ShaderWeighProcess::setHelperForTests({}); }
    HelperForTest(const HelperForTest&)            = delete;
    HelperForTest& operator=(const HelperForTest&) = delete;
};

TEST(ShaderWeighProcess, TheHelperAnswersWhatTheFrontEndWeighsHere)
{
    StageWeighing here;
    ASSERT_TRUE(tryRunOnOwnStack(std::size_t(256) << 20, [&] { here = weighStage(ShaderStage::Fragment, {Chain}); }));
    for(int i = 0; i < 2; ++i)
    {
        const StageWeighing there = ShaderWeighProcess::weigh(requestFor(Chain));
        EXPECT_FALSE(there.failed) << there.note;
        EXPECT_TRUE(there.parsed);
        EXPECT_EQ(there.stackBytes, here.stackBytes);
        EXPECT_EQ(there.nodes, here.nodes);
    }
}

TEST(ShaderWeighProcess, EachStageHasItsOwnProcessorTime)
{
    // One new helper serves every stage, of five versions in turn: neither its start, nor the front
    // end's tables made at a version's first stage, nor what the stages before took is held
    // against a stage. Each sum takes the front end 0.035 s of processor time on a quiet machine
    // and 0.05 s beside 20 busy processes (medians; at most 0.05 and 0.08 s: bench/shaderweight's
    // ShaderHelperCost), a tenth of its budget (the helper's limit, in whole seconds, leaves it
    // more). The stages go on until together they took more than one stage may with the calling
    // program's slack (a second, and a second of grace).
    HelperForTest               newHelper;
    ShaderWeighProcess::Request request = requestFor(Chain);
    request.seconds                     = 0.5;
    std::string sum                     = "\nuniform float a;\nvoid main() { gl_FragColor = vec4(a";
    for(int i = 1; i < 10000; ++i)
        sum += "+a";
    sum += "); }\n";
    const char* const versions[] = {"#version 110", "#version 120", "#version 130", "#version 140",
                                    "#version 150 compatibility"};
    double            spent      = 0;
    for(int i = 0; spent < request.seconds + 2.5; ++i)
    {
        ASSERT_LT(i, 1000) << "the stages take no processor time";
        request.texts = {versions[i % 5] + sum};
        ShaderWeighProcess::Spent on;
        const StageWeighing       weighing = ShaderWeighProcess::weigh(request, &on);
        ASSERT_FALSE(weighing.failed) << "stage " << i << ": " << weighing.note;
        spent += on.start + on.prepare + on.stage;
    }
}

TEST(ShaderWeighProcess, TheHelpersStartAndTheFrontEndsTablesAreNotChargedToAStage)
{
    HelperForTest             newHelper;
    const std::string         text = "#version 450\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    ShaderWeighProcess::Spent first, again;
    ASSERT_FALSE(ShaderWeighProcess::weigh(requestFor(text), &first).failed);
    ASSERT_FALSE(ShaderWeighProcess::weigh(requestFor(text), &again).failed);
    EXPECT_GT(first.start, 0.0);
    // The tables take far longer than reading a program of three lines.
    EXPECT_GT(first.prepare, 0.0);
    EXPECT_LT(first.stage, first.prepare) << "the tables were charged to the stage";
    EXPECT_EQ(again.start, 0.0) << "the helper was started again";
    EXPECT_LT(again.prepare, first.prepare) << "the tables were made again";
}

TEST(ShaderWeighProcess, AHelperThatFailsIsEndedAndTheNextStageStartsANewOne)
{
    ShaderWeighProcess::Request request = requestFor(Crashes);
    request.stage                       = ShaderStage::Vertex;
    const StageWeighing crashed         = ShaderWeighProcess::weigh(request);
    EXPECT_TRUE(crashed.failed);
    EXPECT_TRUE(endedWithACrash(crashed.note));
    EXPECT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed);

    // Macros doubling a term 26 times in an "#if": the front end takes seconds of processor time
    // for it, and little memory.
    std::string doubling = "#version 130\n#define M0 1\n";
    for(int i = 1; i <= 26; ++i)
        doubling +=
            "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "+M" + std::to_string(i - 1) + "\n";
    doubling += "#if M26 == 0\n#endif\nvoid main() {}\n";
    ShaderWeighProcess::Request slow = requestFor(doubling);
    slow.seconds                     = 0.01;
    const StageWeighing timedOut     = ShaderWeighProcess::weigh(slow);
    EXPECT_TRUE(timedOut.failed);
    EXPECT_NE(timedOut.note.find("processor time"), std::string::npos) << timedOut.note;
#ifndef OSG_HELPER_SANITIZED
    // A sum of 400,000 terms takes the front end some 170 MiB (a sanitized helper's address
    // space is not limited).
    std::string sum = "#version 130\nuniform float a;\nvoid main() { gl_FragColor = vec4(a";
    for(int i = 1; i < 400000; ++i)
        sum += "+a";
    sum += "); }\n";
    ShaderWeighProcess::Request large = requestFor(sum);
    large.memoryBytes                 = UInt64(16) << 20;
    const StageWeighing tooLarge      = ShaderWeighProcess::weigh(large);
    EXPECT_TRUE(tooLarge.failed);
    EXPECT_NE(tooLarge.note.find("memory budget"), std::string::npos) << tooLarge.note;
    EXPECT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed);
#endif
}

void interrupted(int) {}

TEST(ShaderWeighProcess, AHelperThatEndsWhileSignalsInterruptTheWaitIsReported)
{
    // A timer's signal interrupts the wait for the answer again and again; the helper then
    // crashes. Its end is told, not taken for one more interruption: a wait that went on would
    // spin on the closed socket for ever (the guard below ends it on the processor time it burns).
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
    ShaderWeighProcess::Request request = requestFor(Crashes);
    request.stage                       = ShaderStage::Vertex;
    const StageWeighing crashed         = ShaderWeighProcess::weigh(request);
    const itimerval     off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    done = true;
    guard.join();
    EXPECT_TRUE(crashed.failed);
    EXPECT_TRUE(endedWithACrash(crashed.note));
}

TEST(ShaderWeighProcess, AHelperThatEndedBeforeItTookAStageIsStartedAgainOnce)
{
    VyrTest::TempDir folder;
    {
        SCOPED_TRACE("killed while it waited for a stage");
        HelperForTest newHelper;
        ASSERT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed);
        const pid_t helper = runningChildOf(::getpid());
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, SIGKILL), 0);
        // Once it is gone (a zombie until the next stage finds it ended).
        while(!processEnded(helper))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const StageWeighing weighing = ShaderWeighProcess::weigh(requestFor(Chain));
        EXPECT_FALSE(weighing.failed) << weighing.note;
    }
    struct StartCase
    {
        const char* what;
        const char* times; // the starts it ends at
        bool        weighed;
        std::size_t starts;
    };
    const StartCase cases[] = {
        {"ends at its first start", "1", true, 2},
        // Sent once more, not again and again.
        {"ends at every start", "1000", false, 2},
    };
    for(const StartCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string starts = folder.file(std::string(c.what) + ".starts");
        ASSERT_TRUE(folder.holds(starts));
        HelperForTest standIn(
            {SHADER_WEIGH_STAND_IN, "ends-at-start", starts, c.times, ShaderWeighProcess::helperPath()});
        const StageWeighing weighing = ShaderWeighProcess::weigh(requestFor(Chain));
        EXPECT_EQ(!weighing.failed, c.weighed) << weighing.note;
        if(!c.weighed)
        {
            EXPECT_NE(weighing.note.find("ended with exit code 1 before it took the stage"), std::string::npos)
                << weighing.note;
        }
        EXPECT_EQ(startsIn(starts).size(), c.starts);
    }
}

// Weighs `request` on a thread of its own: the stage's result, or a failure when it did not come
// back before the clock's last resort (the helpers noted in `starts` are ended from then on, so
// that the weighing ends).
StageWeighing weighGuarded(const ShaderWeighProcess::Request& request, const std::string& starts)
{
    std::atomic<bool> done{false};
    StageWeighing     weighing;
    std::thread       weighs([&] {
        weighing = ShaderWeighProcess::weigh(request);
        done     = true;
    });
    const auto        until = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while(!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool inTime = done;
    while(!done)
    {
        for(const pid_t pid : startsIn(starts))
            ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    weighs.join();
    if(!inTime)
    {
        ADD_FAILURE() << "the weighing did not end";
        weighing.failed = true;
        weighing.note   = "not weighed in time";
    }
    return weighing;
}

TEST(ShaderWeighProcess, AHelperThatStopsReadingOrAnsweringIsEndedAsHungAndTheRunWeighsNoMore)
{
    // A stage of 2 MB is more than the socket holds: the calling program must not wait in its
    // write for a helper that reads nothing.
    const std::string large = OSGTest::twoMebibyteShader("gl_FragColor = vec4(1.0);");
    struct HangCase
    {
        const char* mode;
        std::string text;
    };
    const HangCase   cases[] = {{"never-reads", large}, {"never-answers", Chain}};
    VyrTest::TempDir folder;
    for(const HangCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const std::string starts = folder.file(std::string(c.mode) + ".starts");
        ASSERT_TRUE(folder.holds(starts));
        // A short watch: a stand-in that waits for ever is hung however long it is watched.
        const double        hung = 2;
        HelperForTest       standIn({SHADER_WEIGH_STAND_IN, c.mode, starts}, hung);
        const StageWeighing weighing = weighGuarded(requestFor(c.text), starts);
        EXPECT_TRUE(weighing.failed);
        EXPECT_NE(weighing.note.find("it hung"), std::string::npos) << weighing.note;
        const StageWeighing after = ShaderWeighProcess::weigh(requestFor(Chain));
        EXPECT_TRUE(after.failed);
        EXPECT_NE(after.note.find("hung earlier"), std::string::npos) << after.note;
        const std::vector<pid_t> pids = startsIn(starts);
        ASSERT_EQ(pids.size(), 1u) << "a helper was started after the hang";
        EXPECT_TRUE(processEnded(pids[0])) << "the hung helper was left running";
    }
    // A new helper of the program's own weighs again.
    EXPECT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed);
}

TEST(ShaderWeighProcess, AHelperFileThatCannotRunIsNamedWithWhyAndTheStageRefused)
{
    VyrTest::TempDir  folder;
    const std::string plain = folder.write("OSGShaderWeigh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    const std::string directory = folder.file("bin");
    ASSERT_TRUE(folder.holds(directory));
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    const std::pair<std::string, const char*> cases[] = {
        {folder.file("missing/OSGShaderWeigh"), "is missing"},
        {plain, "is not executable"},
        {directory, "is not executable"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        HelperForTest       file({c.first});
        const StageWeighing weighing = ShaderWeighProcess::weigh(requestFor(Chain));
        EXPECT_TRUE(weighing.failed);
        EXPECT_NE(weighing.note.find("'" + c.first + "' " + c.second), std::string::npos) << weighing.note;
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

TEST(ShaderWeighProcess, NoHelperOutlivesItsProgram)
{
    VyrTest::TempDir  folder;
    const std::string report = folder.file("report"), starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(report) && folder.holds(starts));
    struct EndCase
    {
        const char*              what;
        std::vector<std::string> arguments;
        bool                     crashes;
        // The helper's process id, once the program has ended.
        std::function<pid_t()> helper;
    };
    const EndCase cases[] = {
        // The kernel ends the helper: one that went on would work on its stage for minutes.
        {"a program that crashes while its helper works",
         {"crash-while-weighing", report},
         true,
         [&] {
             std::string word;
             long        pid = 0;
             std::ifstream(report) >> word >> pid;
             return pid_t(pid);
         }},
        // The program's end ends it: the helper would wait for ever.
        {"a program that ends while its helper reads nothing",
         {"exit-while-weighing", starts, SHADER_WEIGH_STAND_IN, "never-reads", starts},
         false,
         [&] {
             const std::vector<pid_t> pids = startsIn(starts);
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
        EXPECT_TRUE(processEnded(helper)) << "the helper runs 10 s after its program ended";
        if(!processEnded(helper))
            ::kill(helper, SIGKILL);
    }
}

// The kernel ends a helper with the thread that started it: a helper started for a stage weighed
// on a thread that then ends serves the next stages of the program all the same.
TEST(ShaderWeighProcess, AHelperStartedForAThreadThatEndsServesOn)
{
    HelperForTest newHelper;
    std::thread([] { EXPECT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed); }).join();
    const pid_t helper = runningChildOf(::getpid());
    ASSERT_GT(helper, 0);
    // The kernel's signal follows the thread's end at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(processEnded(helper)) << "the helper ended with the thread";
    EXPECT_FALSE(ShaderWeighProcess::weigh(requestFor(Chain)).failed);
    EXPECT_EQ(runningChildOf(::getpid()), helper);
}

} // namespace
