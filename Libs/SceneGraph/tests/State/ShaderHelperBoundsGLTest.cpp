// The shader trial helper's own bounds, as the run applies them: its start's bound on the clock,
// and the backstop of processor time it sets itself for each request.
#include "GLTestSupport.h"
#include "ShaderHelperTests.h"
#include "TempDir.h"
#include "TrialContextTest.h"

#include "OSGHelperProcess.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace OSG;
using OSGTest::HelperForTest;
using Trial = ShaderTrialProcess::Trial;

namespace
{

const std::string PlainGreen = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

class ShaderHelperBoundsGLTest : public OSGTest::TrialContextTest
{
  protected:
    void TearDown() override
    {
        HelperProcess::setClockRateForTests(1);
        HeadlessWindowTest::TearDown();
    }

    Trial tryFragment(const std::string& fragment, double seconds = 60)
    {
        return OSGTest::tryFragment(context, fragment, seconds);
    }
};

// A start is bounded on the clock at the run's 40 s (its 10 s of processor time and 30 s more): a
// stand-in that works a little and often and never makes its context is ended once 40 s of the
// clock have passed, and not 40 s later. The clock the helpers are watched by runs ten times as
// fast here; a look late on a busy machine counts at most a second of it, so the start may last
// longer than 40 s, never shorter.
TEST_F(ShaderHelperBoundsGLTest, AStartIsEndedOnTheClockAtTheRunsFortySeconds)
{
    VyrTest::TempDir  folder;
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "drips-at-start", starts});
    HelperProcess::setClockRateForTests(10);
    const double at    = HelperProcess::clockSeconds();
    const Trial  trial = tryFragment(PlainGreen);
    const double took  = HelperProcess::clockSeconds() - at;
    HelperProcess::setClockRateForTests(1);
    EXPECT_EQ(trial.outcome, Trial::NotTried);
    EXPECT_EQ(trial.why, "the shader trial helper was ended: it did not make its context in 40 s");
    EXPECT_GE(took, 40);
    EXPECT_LT(took, 80);
    EXPECT_EQ(OSGTest::startsIn(starts).size(), 1u);
}

// The helper's backstop (its own limit of processor time, the request's bound and 5 s) counts from
// each request, not from its start: a helper that worked more than that in its earlier trials
// draws the next program within a bound of 1 s all the same, not ended by the kernel. The trials
// draw a long loop, the earlier ones until the helper has worked 7.5 s in them, the last over a
// sixteenth of their pixels: long enough for the kernel to see a limit passed, well within its
// bound.
TEST_F(ShaderHelperBoundsGLTest, TheHelpersBackstopCountsFromEachRequest)
{
    HelperForTest helper;
    // llvmpipe ends a pixel's loops after 65,535 turns in all: 2,000 turns of 100 sines, over
    // 64 x 64 pixels (some 2 s of processor time).
    std::string fragment = "#version 120\nvoid main() {\nfloat r = gl_FragCoord.x;\nfor(int i = 0; i < 2000; ++i) {\n";
    for(int i = 0; i < 100; ++i)
        fragment += "r = sin(r + " + std::to_string(i) + ".0);\n";
    fragment += "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
    ShaderTrialProcess::Request loop;
    loop.shaders           = {{GL_FRAGMENT_SHADER, fragment}};
    loop.compileStackBytes = std::size_t(256) << 20;
    loop.drawStackBytes    = std::size_t(1) << 20;
    loop.drawn.width       = 64;
    loop.drawn.height      = 64;
    ShaderTrialProcess::Bounds bounds;
    bounds.seconds     = 60;
    bounds.memoryBytes = UInt64(1) << 30;
    double worked      = 0;
    for(int i = 0; i < 100 && worked < 7.5; ++i)
    {
        const Trial trial = ShaderTrialProcess::tryProgram(context, loop, bounds);
        ASSERT_EQ(trial.outcome, Trial::Drawn) << trial.why;
        worked += trial.seconds;
    }
    ASSERT_GE(worked, 7.5);
    loop.drawn.height = 4;
    bounds.seconds    = 1;
    const Trial trial = ShaderTrialProcess::tryProgram(context, loop, bounds);
    EXPECT_EQ(trial.outcome, Trial::Drawn) << trial.why << " (after " << worked << " s of trials)";
}

} // namespace
