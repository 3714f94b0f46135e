// Shader programs are tried by the driver in the helper before this program's driver compiles
// them: programs the driver crashes on, works on for long or grows large on are refused, named
// in the log and drawn with fixed function, without harm to this program; public programs' forms
// draw; a program the driver rejects reaches this program's compile, which tells why; a program
// is tried once a run; what hostile programs cost a run is bounded in all, and the bound comes back
// with time, ordinary programs costing it nothing. The trial's context is the window's, and where
// none like it can be made, nothing is compiled.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderHelperTests.h"
#include "ShaderTexts.h"
#include "TempDir.h"

#include "MachineMemory.h"

#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGShaderTrial.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace OSG;
using namespace OSGTest;
using OSGTest::tryFragment;

namespace
{

const char* const Vertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char* const Green  = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// A program the driver works on for more than 40 s of processor time (a copy of a buffer's array
// of 4,096 floats), the `i`th of its kind.
std::string slowProgram(int i)
{
    return "#version 430 compatibility\nlayout(std430, binding = 0) buffer B { float v[4096]; float v2[4096]; };\n"
           "void main() { v2 = v; gl_FragColor = vec4(" +
           std::to_string(i) + ".0); }\n";
}

// A program the driver draws green at once, the `i`th of its kind.
std::string greenProgram(int i)
{
    const std::string k = std::to_string(i + 1) + ".0";
    return "#version 120\nvoid main() { gl_FragColor = vec4(0.0, " + k + " / " + k + ", 0.0, 1.0); }\n";
}

// A program llvmpipe crashes on at its first draw (an atomic compare-and-swap of a float in a
// buffer; SIGSEGV after "Unsupported intrinsic"), the `i`th of its kind.
std::string crashingProgram(int i)
{
    return "#version 430 compatibility\n#extension GL_INTEL_shader_atomic_float_minmax : require\n"
           "layout(std430, binding = 0) buffer B { float v; };\n"
           "void main() { gl_FragColor = vec4(atomicCompSwap(v, 0.0, " +
           std::to_string(i) + ".0)); }\n";
}

// Trials of other bounds for a test, the run's own afterwards.
class BoundsForTest
{
  public:
    BoundsForTest(double seconds, UInt64 memoryBytes, double totalSeconds = 0)
    {
        ShaderTrial::setBoundsForTests(seconds, memoryBytes, totalSeconds);
    }
    ~BoundsForTest() { ShaderTrial::setBoundsForTests(0, 0, 0); }
    void total(double ordinarySeconds, double recoveredPerSecond)
    {
        ShaderTrial::setTotalForTests(ordinarySeconds, recoveredPerSecond);
    }
    BoundsForTest(const BoundsForTest&)            = delete;
    BoundsForTest& operator=(const BoundsForTest&) = delete;
};

class ShaderTrialGLTest : public ProgramDrawEnvTest
{
  protected:
    SimpleSHLChunkTransitPtr program(const std::string& fragment, const std::string& vertex = Vertex,
                                     const std::string& name = "tried")
    {
        SimpleSHLChunkTransitPtr shl = SimpleSHLChunk::create();
        setName(shl.get(), name);
        shl->setVertexProgram(vertex.empty() ? std::string(Vertex) : vertex);
        shl->setFragmentProgram(fragment);
        return shl;
    }

    // Draws the quad with `shl` over blue.
    void drawWith(SimpleSHLChunk* shl)
    {
        StateRecPtr state = State::create();
        state->addChunk(material);
        state->addChunk(shl);
        clear(0.f, 0.f, 1.f);
        draw(state);
    }

    // Draws each of `texts` as a program of its own, the frame's end after them: how many drew green.
    int drawFrame(const std::vector<std::string>& texts)
    {
        int green = 0;
        for(const std::string& text : texts)
        {
            SimpleSHLChunkRecPtr shl = program(text);
            drawWith(shl);
            green += pixelIs(32, 32, 0, 255, 0) ? 1 : 0;
        }
        window->frameExit();
        return green;
    }
};

// The line that counts the programs the total refused: their count and the seconds until trials
// resume (0 when it names none).
::testing::AssertionResult countedLine(const SceneGraphLogCapture& log, unsigned& count, unsigned& seconds)
{
    if(log.count("ShaderTrial: ") != 1)
        return ::testing::AssertionFailure() << log.count("ShaderTrial: ") << " lines count refused programs";
    for(const std::string& piece : log.pieces())
    {
        const std::size_t at = piece.find("ShaderTrial: ");
        if(at == std::string::npos)
            continue;
        if(std::sscanf(piece.c_str() + at, "ShaderTrial: %u shader program", &count) != 1)
            return ::testing::AssertionFailure() << "no count in " << piece;
        seconds                = 0;
        const std::size_t when = piece.find("are tried again in ");
        if(when != std::string::npos)
            std::sscanf(piece.c_str() + when, "are tried again in %u s", &seconds);
    }
    return ::testing::AssertionSuccess();
}

class HostileShaderGLTest : public ShaderTrialGLTest, public ::testing::WithParamInterface<ShaderTexts::Form>
{};

// Each is refused within its trial's bounds (here 3 s of processor time and 512 MiB, so that the
// suite's trials stay cheap; 9 s and 15 s under AddressSanitizer and ThreadSanitizer, which each
// form passes by far: ShaderTexts.h), named in the log once and drawn with fixed function, and
// this program neither crashes nor grows.
TEST_P(HostileShaderGLTest, IsRefusedNamedAndDrawnWithFixedFunction)
{
    BoundsForTest        bounds(3, UInt64(512) << 20);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = program(GetParam().fragment, GetParam().vertex);
    drawWith(shl);
    drawWith(shl);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'tried' is not compiled: "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    EXPECT_LT(use.ru_maxrss, 1024L * 1024) << "KiB at most";
}

INSTANTIATE_TEST_SUITE_P(Forms, HostileShaderGLTest, ::testing::ValuesIn(ShaderTexts::hostileForms()),
                         [](const auto& info) { return info.param.name; });

class PublicShaderGLTest : public ShaderTrialGLTest, public ::testing::WithParamInterface<ShaderTexts::Form>
{};

// Each draws within the trial's own bounds.
TEST_P(PublicShaderGLTest, IsTriedAndDrawn)
{
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = program(GetParam().fragment, GetParam().vertex);
    drawWith(shl);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, PublicShaderGLTest, ::testing::ValuesIn(ShaderTexts::publicForms()),
                         [](const auto& info) { return info.param.name; });

// A program many chunks share is tried once: a slow program in four chunks costs the run one
// trial to its bound, and each chunk names it.
TEST_F(ShaderTrialGLTest, AProgramIsTriedOnceARun)
{
    BoundsForTest                     bounds(1, UInt64(512) << 20);
    const std::string                 endless = slowProgram(0);
    SceneGraphLogCapture              log;
    std::vector<SimpleSHLChunkRecPtr> chunks;
    for(int i = 0; i < 4; ++i)
    {
        chunks.push_back(program(endless, Vertex, "endless" + std::to_string(i)));
        drawWith(chunks.back());
    }
    for(int i = 0; i < 4; ++i)
        EXPECT_EQ(log.count("SimpleSHLChunk 'endless" + std::to_string(i) + "' is not compiled: it "), 1u) << i;
    EXPECT_EQ(log.count("in its trial"), 4u);
    // One trial: its bound (longer in a sanitized build), and the grace a look may be late by.
    EXPECT_GT(ShaderTrial::spentSeconds(), ShaderTrial::trialSeconds());
    EXPECT_LT(ShaderTrial::spentSeconds(), 2 * ShaderTrial::trialSeconds() + 0.5);
}

// The figures a run has unless a test sets its own (every test here does) are the guide's, and the
// run takes them.
TEST_F(ShaderTrialGLTest, TheRunsOwnFiguresAreTheGuides)
{
    const ShaderTrial::Figures figures = ShaderTrial::figures();
    EXPECT_EQ(figures.trialSeconds, 30);
    EXPECT_EQ(figures.totalSeconds, 90);
    EXPECT_EQ(figures.ordinarySeconds, 5);
    EXPECT_EQ(figures.recoveredPerSecond, 0.25);
    // A quarter of the memory the process can count on, at most 2 GiB.
    EXPECT_EQ(figures.trialMemoryBytes, std::min<UInt64>(::Util::machineMemoryBytes() / 4, UInt64(2) << 30));
    ShaderTrial::setBoundsForTests(0, 0, 0);
    EXPECT_EQ(ShaderTrial::trialSeconds(), figures.trialSeconds * figures.slowdown);
    EXPECT_EQ(ShaderTrial::trialMemoryBytes(), figures.trialMemoryBytes * UInt64(figures.slowdown));
    EXPECT_EQ(ShaderTrial::totalBound(), figures.totalSeconds * figures.slowdown);
}

// Ordinary programs cost the total nothing, however many: their accepted trials count only past an
// ordinary program's time. Each trial here is the stand-in helper's, of a fixed processor time, and
// the figures are set from it (a real driver's trials take what the machine and its shader cache
// make of them, and would cross a fixed figure or not). Here 8 programs whose trials take more than
// the total in all draw. With an ordinary time of half a trial, each counts what passes it (were
// only refused trials counted, programs each just under the trial's bound would cost 100 minutes a
// scene of 200), the same kind of programs meet the total, and those after are refused untried,
// counted in one line at the frame's end rather than named each.
TEST_F(ShaderTrialGLTest, AcceptedTrialsCountOnlyPastAnOrdinaryProgramsTime)
{
    const double      trialCost = 0.1, slowdown = ShaderTrial::figures().slowdown;
    BoundsForTest     bounds(3, UInt64(512) << 20, 2 * trialCost / slowdown);
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest            standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, std::to_string(trialCost)});
    SceneGraphLogCapture     log;
    std::vector<std::string> texts;
    for(int i = 0; i < 8; ++i)
        texts.push_back(greenProgram(i));
    EXPECT_EQ(drawFrame(texts), 8);
    EXPECT_EQ(requestsIn(report).size(), 8u);
    EXPECT_GT(ShaderTrial::spentSeconds(), ShaderTrial::totalBound());
    EXPECT_EQ(ShaderTrial::totalSeconds(), 0.0);
    EXPECT_EQ(log.count("ShaderTrial: "), 0u);

    const double ordinary = trialCost / 2 / slowdown;
    bounds.total(ordinary, 0);
    int    drawn      = 0;
    double lastBefore = 0;
    for(int i = 8; i < 20; ++i)
    {
        const double         spent = ShaderTrial::spentSeconds(), total = ShaderTrial::totalSeconds();
        SimpleSHLChunkRecPtr shl = program(greenProgram(i));
        drawWith(shl);
        if(!pixelIs(32, 32, 0, 255, 0))
            continue;
        ++drawn;
        lastBefore = total;
        EXPECT_NEAR(ShaderTrial::totalSeconds() - total,
                    std::max(0.0, ShaderTrial::spentSeconds() - spent - ordinary * slowdown), 1e-9);
    }
    window->frameExit();
    // Each trial counted about half its cost: the total is met after some four, and no trial began
    // past it.
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, 12);
    EXPECT_LT(lastBefore, ShaderTrial::totalBound());
    EXPECT_GE(ShaderTrial::totalSeconds(), ShaderTrial::totalBound());
    EXPECT_EQ(requestsIn(report).size(), 8u + unsigned(drawn));
    unsigned refused = 0, seconds = 0;
    ASSERT_TRUE(countedLine(log, refused, seconds));
    EXPECT_EQ(int(refused), 12 - drawn);
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_NE(log.count("are tried again no more in this run"), 0u);
}

// Programs that each take their trial to the bound meet the total within a few trials, and the rest
// of the file is refused untried, in one line that tells when trials resume. A program the total
// refused, loaded again that long after, is tried and draws: a good program after a hostile file
// (here the clock gives a second of the total back each second).
TEST_F(ShaderTrialGLTest, HostileProgramsMeetTheTotalAndProgramsLoadedOnceItCameBackDraw)
{
    BoundsForTest bounds(0.5, UInt64(512) << 20, 2);
    bounds.total(ShaderTrial::figures().ordinarySeconds, 1);
    SceneGraphLogCapture log;
    // Each trial as the total saw it: what the total held before it, and what it added.
    std::vector<std::pair<double, double>> trials;
    int                                    green = 0;
    for(int i = 0; i < 11; ++i)
    {
        const double         before = ShaderTrial::totalSeconds(), spent = ShaderTrial::spentSeconds();
        SimpleSHLChunkRecPtr shl = program(i < 10 ? slowProgram(i) : greenProgram(0));
        drawWith(shl);
        green += pixelIs(32, 32, 0, 255, 0) ? 1 : 0;
        if(ShaderTrial::spentSeconds() > spent)
            trials.emplace_back(before, ShaderTrial::totalSeconds() - before);
    }
    const double past = ShaderTrial::totalSeconds() - ShaderTrial::totalBound();
    window->frameExit();
    EXPECT_EQ(green, 0);
    const std::size_t tried = log.count("in its trial by the driver");
    EXPECT_EQ(trials.size(), tried);
    // Each trial counts its half second, what a look of the watch came late by (the more the busier
    // the machine) and the start of the helper in its place: one to five meet the total.
    EXPECT_GE(tried, 1u);
    EXPECT_LE(tried, 5u);
    unsigned refused = 0, seconds = 0;
    ASSERT_TRUE(countedLine(log, refused, seconds));
    EXPECT_EQ(refused + tried, 11u);
    // No trial starts once the total is met: the last began below it, which is past by at most what
    // that trial added; trials resume once the clock gave that back, and the line's second more.
    ASSERT_FALSE(trials.empty());
    EXPECT_LT(trials.back().first, ShaderTrial::totalBound());
    EXPECT_LE(past, trials.back().second + 1e-9);
    EXPECT_GE(seconds, 1u);
    EXPECT_LE(seconds, std::ceil(past) + 1);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    EXPECT_EQ(drawFrame({greenProgram(0)}), 1);
}

// Programs that crash the driver count their trials and the helpers started in their place (the
// trials alone are a fraction of it): a file of many meets the total after a few, and the rest are
// refused untried.
TEST_F(ShaderTrialGLTest, CrashesCountWithTheHelpersStartedInTheirPlace)
{
    BoundsForTest bounds(3, UInt64(512) << 20, 1);
    bounds.total(ShaderTrial::figures().ordinarySeconds, 0);
    SceneGraphLogCapture     log;
    std::vector<std::string> texts;
    for(int i = 0; i < 40; ++i)
        texts.push_back(crashingProgram(i));
    EXPECT_EQ(drawFrame(texts), 0);
    const std::size_t crashed = log.count("the driver crashed on it in its trial");
    EXPECT_GE(crashed, 2u);
    unsigned refused = 0, seconds = 0;
    ASSERT_TRUE(countedLine(log, refused, seconds));
    EXPECT_EQ(refused + crashed, 40u);
    // Each helper's start makes a context and sets the driver's compiler up: some 0.1 s.
    EXPECT_GE(ShaderTrial::totalSeconds() - ShaderTrial::spentSeconds(), 0.03 * double(crashed - 1));
}

// The helper makes its context as the window's is described; a description its driver does not
// answer to (another renderer, another version) gets no trial.
TEST_F(ShaderTrialGLTest, TheTrialsContextIsTheWindowsAndNoOtherIsTaken)
{
    ShaderTrialContext::Description window;
    std::string                     why;
    ASSERT_TRUE(ShaderTrialContext::describeCurrent(window, why)) << why;
    EXPECT_EQ(window.kind, ShaderTrialContext::Egl);
    EXPECT_FALSE(window.renderer.empty());
    EXPECT_EQ(tryFragment(window, Green).outcome, ShaderTrialProcess::Trial::Drawn);

    ShaderTrialContext::Description other = window;
    other.renderer += " (another)";
    const ShaderTrialProcess::Trial refused = tryFragment(other, Green);
    EXPECT_EQ(refused.outcome, ShaderTrialProcess::Trial::NotTried);
    EXPECT_NE(refused.why.find("cannot make a context like the window's"), std::string::npos) << refused.why;
    // Asked again, it is not tried again.
    EXPECT_EQ(tryFragment(other, Green).why, refused.why);
    // The window's own is tried as before.
    EXPECT_EQ(tryFragment(window, Green).outcome, ShaderTrialProcess::Trial::Drawn);
}

// What the trial is asked for: a program is tried once a run however large its text (here one of
// 1 MiB, in two chunks: the verdicts keep some MiB of texts), on a compile stack below the one the
// window compiles it on, so that a program the trial passed does not pass the window's. The
// stand-in helper notes each request and says the program drew; the window's driver compiles it.
TEST_F(ShaderTrialGLTest, ALargeProgramIsTriedOnceOnAStackBelowTheWindows)
{
    BoundsForTest     bounds(3, UInt64(512) << 20);
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0"});
    std::string   large = Green;
    while(large.size() < (std::size_t(1) << 20))
        large += "// a line of a large program's comments, as generated programs carry them\n";
    SceneGraphLogCapture              log;
    std::vector<SimpleSHLChunkRecPtr> chunks;
    for(int i = 0; i < 2; ++i)
    {
        chunks.push_back(program(large, Vertex, "large" + std::to_string(i)));
        drawWith(chunks.back());
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0)) << i;
    }
    EXPECT_EQ(log.count("is not compiled"), 0u);
    const std::vector<std::pair<double, double>> requests = requestsIn(report);
    ASSERT_EQ(requests.size(), 1u) << "the program was tried more than once";
    EXPECT_LT(requests[0].first, double(ShaderTrial::compilerStackBytes()));
    EXPECT_GT(requests[0].first, double(ShaderTrial::compilerStackBytes()) / 2);
}

// A program whose shaders compile but do not link (a varying of one type in its vertex shader, of
// another in its fragment shader) passes its trial to the window's link, which tells the driver's
// errors; it draws with fixed function.
TEST_F(ShaderTrialGLTest, AProgramThatDoesNotLinkReachesTheWindowsLinkWhichTellsWhy)
{
    BoundsForTest        bounds(3, UInt64(512) << 20);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl =
        program("#version 120\nvarying vec4 shade;\nvoid main() { gl_FragColor = shade; }\n",
                "#version 120\nvarying vec3 shade;\nvoid main() { shade = vec3(1.0); gl_Position = ftransform(); }\n");
    drawWith(shl);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("the program does not link; drawing with fixed function. It is the program of SimpleSHLChunk"),
              1u);
    EXPECT_NE(log.count("shade"), 0u) << "the driver's errors are not told";
    EXPECT_EQ(log.count("in its trial"), 0u);
}

// Verdicts are kept by context as well as texts: a program tried in the window's context is tried
// again in a context of another kind (here one whose debug flag is the window's other way, on a
// thread of its own), whose driver may take it otherwise.
TEST_F(ShaderTrialGLTest, AProgramTriedInOneKindOfContextIsTriedAgainInAnother)
{
    BoundsForTest     bounds(3, UInt64(512) << 20);
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest                          standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0"});
    const std::string                      fragment = Green, vertex = Vertex;
    const std::vector<ShaderTrial::Shader> shaders = {{GL_VERTEX_SHADER, &vertex}, {GL_FRAGMENT_SHADER, &fragment}};
    ShaderTrialContext::Description        window, other;
    std::string                            why;
    ASSERT_TRUE(ShaderTrialContext::describeCurrent(window, why)) << why;
    other = window;
    other.flags ^= GL_CONTEXT_FLAG_DEBUG_BIT;
    EXPECT_TRUE(ShaderTrial::judge(shaders, {}, {}).compile);
    EXPECT_TRUE(ShaderTrial::judge(shaders, {}, {}).compile);
    ASSERT_EQ(requestsIn(report).size(), 1u);
    std::thread([&] {
        std::string                     not_;
        ShaderTrialContext::Description made;
        ASSERT_TRUE(ShaderTrialContext::makeCurrent(other, not_)) << not_;
        ASSERT_TRUE(ShaderTrialContext::describeCurrent(made, not_)) << not_;
        ASSERT_NE(made.key(), window.key()) << "the driver made a context of the window's kind";
        EXPECT_TRUE(ShaderTrial::judge(shaders, {}, {}).compile);
    }).join();
    EXPECT_EQ(requestsIn(report).size(), 2u);
}

} // namespace
