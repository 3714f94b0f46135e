// A helper that closes its socket and stays is ended by the program: the trial says so, not that
// it was ended from outside, and its program is not sent to a second helper for it. The run goes
// on: the next program starts a new helper. The stand-in is ShaderTrialStandIn's closes-socket.
#include "GLTestSupport.h"
#include "ShaderHelperTests.h"
#include "TempDir.h"
#include "TrialContextTest.h"

#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OSG;
using OSGTest::HelperForTest;
using OSGTest::processEnded;
using OSGTest::startsIn;
using Trial = ShaderTrialProcess::Trial;

namespace
{

const std::string ClosedSocketFragment = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

class ShaderTrialEndedHereGLTest : public OSGTest::TrialContextTest
{};

struct ClosedSocketCase
{
    const char* when; // the stand-in closes its socket at its start, or in the trial
    const char* why;
};

const ClosedSocketCase ClosedSocketCases[] = {
    {"trial", "the shader trial helper closed its socket and was ended by the program in its trial"},
    {"start", "the shader trial helper closed its socket and was ended by the program before it made its context"},
};

TEST_F(ShaderTrialEndedHereGLTest, AHelperThatClosedItsSocketIsSaidEndedByTheProgramAndItsProgramTriedOnce)
{
    VyrTest::TempDir folder;
    for(const ClosedSocketCase& c : ClosedSocketCases)
    {
        SCOPED_TRACE(c.when);
        const std::string starts = folder.file(std::string(c.when) + ".starts");
        ASSERT_TRUE(folder.holds(starts));
        // Its first start closes the socket; a second would run the helper and draw the program.
        HelperForTest standIn(
            {SHADER_TRIAL_STAND_IN, "closes-socket", starts, c.when, "1", ShaderTrialProcess::helperPath()});
        const Trial trial = OSGTest::tryFragment(context, ClosedSocketFragment);
        EXPECT_EQ(trial.outcome, Trial::NotTried);
        EXPECT_EQ(trial.why, c.why);
        const std::vector<pid_t> pids = startsIn(starts);
        ASSERT_EQ(pids.size(), 1u) << "the program was sent to a second helper";
        EXPECT_TRUE(processEnded(pids[0]));
        // The run goes on: the next program's helper draws it.
        EXPECT_EQ(OSGTest::tryFragment(context, ClosedSocketFragment).outcome, Trial::Drawn);
        EXPECT_EQ(startsIn(starts).size(), 2u);
    }
}

} // namespace
