// Shader programs are tried by the driver in the helper before this program's driver compiles
// them: programs the driver crashes on, works on for long or grows large on are refused, named
// in the log and drawn with fixed function, without harm to this program; public programs' forms
// draw; a program the driver rejects reaches this program's compile, which tells why; a program
// is tried once a run, and the trials of a run are bounded in all. The trial's context is the
// window's, and where none like it can be made, nothing is compiled.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderHelperTests.h"
#include "ShaderTexts.h"

#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGShaderTrial.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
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

// Trials of other bounds for a test, the run's own afterwards.
class BoundsForTest
{
  public:
    BoundsForTest(double seconds, UInt64 memoryBytes, double runSeconds = 0)
    {
        ShaderTrial::setBoundsForTests(seconds, memoryBytes, runSeconds);
    }
    ~BoundsForTest() { ShaderTrial::setBoundsForTests(0, 0, 0); }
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
};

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
        EXPECT_EQ(log.count("SimpleSHLChunk 'endless" + std::to_string(i) + "' is not compiled: it took more than "),
                  1u)
            << i;
    EXPECT_EQ(log.count("in its trial"), 4u);
    // One trial: its bound (longer in a sanitized build), and the grace a look may be late by.
    EXPECT_GT(ShaderTrial::spentSeconds(), ShaderTrial::trialSeconds());
    EXPECT_LT(ShaderTrial::spentSeconds(), 2 * ShaderTrial::trialSeconds() + 0.5);
}

// Trials that each take their whole bound end the run's trials once their time passes the run's:
// later programs are refused at once, told so.
TEST_F(ShaderTrialGLTest, TheTrialsOfARunAreBoundedInAll)
{
    BoundsForTest                     bounds(0.5, UInt64(512) << 20, 2);
    SceneGraphLogCapture              log;
    std::vector<SimpleSHLChunkRecPtr> chunks;
    for(int i = 0; i < 10; ++i)
    {
        chunks.push_back(program(slowProgram(i)));
        drawWith(chunks.back());
    }
    const std::size_t tried   = log.count("in its trial by the driver");
    const std::size_t stopped = log.count("of processor time in all, and no program is tried");
    EXPECT_EQ(tried + stopped, 10u);
    // Each trial takes its half second and the grace a look may be late by.
    EXPECT_GE(tried, 2u);
    EXPECT_LE(tried, 5u);
    // Once the trials stop, a sound program is not compiled either.
    SimpleSHLChunkRecPtr green = program(Green);
    drawWith(green);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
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

} // namespace
