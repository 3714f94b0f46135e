// The front end reads stages in a helper process of its own: what it answers is what the front
// end weighs in this process, and a helper that crashes, passes its processor time or its memory
// is ended with the reason told, the next stage starting a new one.
#include "OSGOwnStack.h"
#include "OSGShaderWeighProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/time.h>

using namespace OSG;

namespace
{

const std::string Chain = [] {
    std::string text = "#version 130\nuniform float u; uniform float w;\nvoid main() {\nfloat b0 = gl_FragCoord.x;\n";
    for(int i = 1; i <= 500; ++i)
        text += "float b" + std::to_string(i) + " = b" + std::to_string(i - 1) + "*u+w;\n";
    return text + "gl_FragColor = vec4(b500);\n}\n";
}();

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
    // One helper serves every stage: what the stages before took is not held against the next.
    // Each sum takes the front end some 0.1 s of processor time (a fifth of the budget, so that a
    // busy machine's slower processors leave it within), together twice the budget of one.
    ShaderWeighProcess::Request request = requestFor(Chain);
    request.seconds                     = 0.5;
    std::string sum                     = "#version 130\nuniform float a;\nvoid main() { gl_FragColor = vec4(a";
    for(int i = 1; i < 50000; ++i)
        sum += "+a";
    sum += "); }\n";
    request.texts = {sum};
    for(int i = 0; i < 10; ++i)
    {
        const StageWeighing weighing = ShaderWeighProcess::weigh(request);
        ASSERT_FALSE(weighing.failed) << i << ": " << weighing.note;
    }
}

TEST(ShaderWeighProcess, AHelperThatFailsIsEndedAndTheNextStageStartsANewOne)
{
    // The front end crashes on a block named like a function declared before it (a program no
    // compiler accepts).
    const std::string crashes = "#version 150\nvec4 block() { return vec4(0); }\nout block { vec4 a; } inst;\n"
                                "void main() {}\n";
    ShaderWeighProcess::Request request = requestFor(crashes);
    request.stage                       = ShaderStage::Vertex;
    const StageWeighing crashed         = ShaderWeighProcess::weigh(request);
    EXPECT_TRUE(crashed.failed);
    EXPECT_NE(crashed.note.find("the shader weighing helper ended with SIGSEGV"), std::string::npos) << crashed.note;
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
    // A sum of 400,000 terms takes the front end some 170 MiB.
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
}

double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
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
            if(processorSeconds() > 20)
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
    const std::string crashes = "#version 150\nvec4 block() { return vec4(0); }\nout block { vec4 a; } inst;\n"
                                "void main() {}\n";
    ShaderWeighProcess::Request request = requestFor(crashes);
    request.stage                       = ShaderStage::Vertex;
    const StageWeighing crashed         = ShaderWeighProcess::weigh(request);
    const itimerval     off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    done = true;
    guard.join();
    EXPECT_TRUE(crashed.failed);
    EXPECT_NE(crashed.note.find("ended with SIGSEGV"), std::string::npos) << crashed.note;
}

} // namespace
