// The figures a window's frame bounds its programs with, each its own, and how the processor time
// of a driver's drawing threads becomes what a draw would take on a free machine.
#include "OSGFrameBudget.h"
#include "OSGProgramDrawTiming.h"
#include "OSGShaderTrial.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OSG;

namespace
{

// The guide's figures ("What the window bounds"): what one program's draws may take in a frame,
// what all programs' draws of a frame may take, what a frame's builds may take and what makes a
// build slow; a budget starts with each in its own place, and the window uses them as they are for
// draws (the driver's work, which a sanitizer does not slow) and times a sanitized build's factor
// for builds (they hold the helper's trial).
TEST(ProgramDrawTiming, TheLimitsAreTheGuidesEachInItsPlace)
{
    EXPECT_EQ(FrameBudget::DefaultProgramDrawSeconds, 10);
    EXPECT_EQ(FrameBudget::DefaultFrameDrawSeconds, 10);
    EXPECT_EQ(FrameBudget::DefaultFrameBuildSeconds, 10);
    EXPECT_EQ(FrameBudget::DefaultSlowBuildSeconds, 5);

    FrameBudget budget;
    EXPECT_EQ(budget.getProgramDrawSeconds(), FrameBudget::DefaultProgramDrawSeconds);
    EXPECT_EQ(budget.getFrameDrawSeconds(), FrameBudget::DefaultFrameDrawSeconds);
    EXPECT_EQ(budget.getFrameBuildSeconds(), FrameBudget::DefaultFrameBuildSeconds);
    EXPECT_EQ(budget.getSlowBuildSeconds(), FrameBudget::DefaultSlowBuildSeconds);

    // Each set apart from the others, each read back from its own place.
    budget.setProgramDrawSeconds(1);
    budget.setFrameDrawSeconds(2);
    budget.setFrameBuildSeconds(3);
    budget.setSlowBuildSeconds(4);
    const double slowdown = ShaderTrial::figures().slowdown;
    EXPECT_EQ(ProgramDrawTiming::programDrawLimit(budget), 1);
    EXPECT_EQ(ProgramDrawTiming::frameDrawLimit(budget), 2);
    EXPECT_EQ(ProgramDrawTiming::frameBuildLimit(budget), 3 * slowdown);
    EXPECT_EQ(ProgramDrawTiming::slowBuildLimit(budget), 4 * slowdown);
}

// The drawing threads' time is divided among the threads that drew: a draw spread over the view is
// what one thread of them took, one over a part of the view that one thread drew counts whole, and
// a busy machine that gave the threads unequal shares does not make the draw longer than the
// work divided among them.
TEST(ProgramDrawTiming, TheDrawingThreadsTimeIsDividedAmongThoseThatDrew)
{
    const struct
    {
        std::vector<double> seconds;
        double              drawn;
    } cases[] = {
        {{}, 0},
        {{0, 0, 0, 0}, 0},
        {{1, 1, 1, 1, 1, 1, 1, 1}, 1},
        {{2, 0, 0, 0, 0, 0, 0, 0}, 2},
        {{2, 2, 0, 0}, 2},
        // Unequal shares on a busy machine: all drew, the work is divided among all.
        {{1.5, 1, 0.5, 1, 1, 1.5, 0.5, 1}, 1},
        // A thread that drew a few tiles beside one that drew most: it shares nothing.
        {{4, 0.1, 0.1, 0.1}, 4.3},
    };
    for(const auto& c : cases)
        EXPECT_NEAR(ProgramDrawTiming::drawingThreadsSeconds(c.seconds.data(), c.seconds.size()), c.drawn, 1e-9)
            << c.seconds.size();
}

TEST(ProgramDrawTiming, DriversThatDrawOnTheProcessorAreToldByTheirName)
{
    EXPECT_TRUE(ProgramDrawTiming::drawsOnTheProcessor("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(ProgramDrawTiming::drawsOnTheProcessor("softpipe"));
    EXPECT_FALSE(ProgramDrawTiming::drawsOnTheProcessor("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(ProgramDrawTiming::drawsOnTheProcessor(""));
}

} // namespace
