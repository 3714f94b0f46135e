// What a program's trial costs a viewer's close: a close is taken between frames, so what matters
// is how long the frames keep the drawing thread building programs. A trial that ends on the
// clock holds the thread for its clock however little processor time its helper took: the
// frame's bound on builds, the pause after a slow build and the run's total see that clock, so a
// scene of programs whose helper works a little and often costs the close one trial's clock, not
// one for each program. The helper is ShaderTrialStandIn's stand-in.
#include "GLTestSupport.h"
#include "ShaderDrawTests.h"
#include "ShaderHelperTests.h"
#include "TempDir.h"

#include "OSGRenderAction.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

class ShaderCloseGLTest : public ActionDrawEnvTest
{
  protected:
    void TearDown() override
    {
        ShaderTrial::setBoundsForTests(0, 0, 0);
        ActionDrawEnvTest::TearDown();
    }
};

// The stand-in works 20 ms of processor time every 200 ms once it took a request, and answers
// nothing: each trial ends on its clock (2 s here, the run's own 60 s), having taken some 0.2 s of
// processor time. The frame's builds may take 1 s. The first frame runs one trial, which fills the
// frame's builds and starts the pause, and the frame right after it starts none: a close queued
// meanwhile is taken after one trial's clock, with 3 programs as with 10. Counted by processor
// time, each trial took a fifth of the frame's builds and the next program's trial followed at
// once: with the run's own bounds, a close came minutes late.
TEST_F(ShaderCloseGLTest, ATrialEndedOnTheClockHoldsTheBuildsOfTheFramesForItsClock)
{
    const double clock = 2 * ShaderTrial::figures().slowdown;
    for(const int programs : {3, 10})
    {
        SCOPED_TRACE(std::to_string(programs) + " programs");
        VyrTest::TempDir  folder;
        const std::string starts = folder.file("starts"), trials = folder.file("trials");
        ASSERT_TRUE(folder.holds(starts) && folder.holds(trials));
        HelperForTest standIn({SHADER_TRIAL_STAND_IN, "drips", starts, trials});
        ShaderTrial::setBoundsForTests(60, UInt64(512) << 20, 0, 2);
        ShaderTrial::setTotalForTests(ShaderTrial::figures().ordinarySeconds, 0);
        action->getFrameBudget().setFrameBuildSeconds(1);
        std::vector<StateRecPtr> states;
        for(int i = 0; i < programs; ++i)
        {
            SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
            shl->setVertexProgram(FixedTransformVertex);
            shl->setFragmentProgram("#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n// " +
                                    std::to_string(programs) + "." + std::to_string(i) + "\n");
            states.push_back(stateWith(shl));
        }
        const double tried = ShaderTrial::triedSeconds();
        const auto   start = std::chrono::steady_clock::now();
        frame(states);
        const auto first = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(startsIn(trials).size(), 1u) << "trials in the first frame";
        // Its clock, not its 0.2 s of processor time. The count leaves out what the helper waited
        // for a processor, and on a busy machine the look after the bound tells some milliseconds
        // more of that than the bound's own looks did (1.996 s of a 2 s bound).
        EXPECT_GE(ShaderTrial::triedSeconds() - tried, 0.9 * clock);
        EXPECT_GE(ShaderTrial::totalSeconds(), 0.9 * clock);
        frame(states);
        EXPECT_EQ(startsIn(trials).size(), 1u) << "trials in the frame after it";
        // The pause lasts as long as the build did: the next case's frames build again after it.
        std::this_thread::sleep_until(start + 2 * first + std::chrono::milliseconds(100));
    }
}

} // namespace
