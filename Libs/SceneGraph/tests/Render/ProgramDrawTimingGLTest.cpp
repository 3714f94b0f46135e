// Whom a window's frame charges with its programs' draws, from figures the test gives: the clock,
// the window's thread and the driver's drawing threads move only as a made-up driver says, its
// finish takes what it says and its time queries tell what it says. The programs' uses are made as
// the program chunks make them (mayUse, startUse, stopUse, the window's frame end), in a real
// context whose time queries are begun and ended.
#include "GLTestSupport.h"

#include "OSGFrameBudget.h"
#include "OSGProgramDrawTiming.h"
#include "OSGRenderAction.h"
#include "OSGSimpleSHLChunk.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// A driver whose clock and processor times move only as the test says. On the processor its four
// drawing threads draw as they are given draws; a graphics card draws them by the frame's finish.
// The drawing threads and the window's thread start as in a viewer that has drawn for ten
// minutes.
class MadeUpDriver : public ProgramDrawTiming::Readings
{
  public:
    double             clock() override { return _clock; }
    double             thread() override { return _thread; }
    std::vector<pid_t> drawingThreads() override
    {
        return ProgramDrawTiming::drawsOnTheProcessor(name) ? std::vector<pid_t>{1, 2, 3, 4} : std::vector<pid_t>();
    }
    double      threadSeconds(pid_t) override { return _drawing; }
    std::string renderer() override { return name; }
    void        finish() override
    {
        _clock += _queued;
        _queued = 0;
    }
    double querySeconds(unsigned) override
    {
        if(queried.empty())
            return 0;
        const double seconds = queried.front();
        queried.pop_front();
        return seconds;
    }

    // The window's thread works `seconds` (on the clock as long).
    void give(double seconds)
    {
        _thread += seconds;
        _clock += seconds;
    }
    // Draws given that take `seconds` to draw: on the processor each drawing thread draws them
    // now (on the clock as long), a card by the next finish.
    void draw(double seconds)
    {
        if(!ProgramDrawTiming::drawsOnTheProcessor(name))
        {
            _queued += seconds;
            return;
        }
        _drawing += seconds;
        _clock += seconds;
    }

    std::string name = "llvmpipe (made up)";
    // What the time queries tell, in the order of the programs' uses.
    std::deque<double> queried;

  private:
    double _clock   = 1e4;
    double _thread  = 600;
    double _drawing = 600;
    double _queued  = 0;
};

class ProgramDrawTimingGLTest : public ProgramDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ProgramDrawEnvTest::SetUp();
        action = RenderAction::create();
        env.setAction(action);
        ProgramDrawTiming::windowGone(window);
        ProgramDrawTiming::setReadingsForTests(&driver);
        budget().setProgramDrawSeconds(1);
        budget().setFrameDrawSeconds(100);
    }

    void TearDown() override
    {
        ProgramDrawTiming::stopUse();
        ProgramDrawTiming::windowGone(window);
        ProgramDrawTiming::setReadingsForTests(nullptr);
        env.setAction(nullptr);
        action = nullptr;
        ProgramDrawEnvTest::TearDown();
    }

    FrameBudget& budget() { return action->getFrameBudget(); }
    // What one program's draws may take in a frame in this build.
    double limit() { return ProgramDrawTiming::programDrawLimit(budget()); }

    // A program of its own text (a refusal is kept for its texts in the run).
    SimpleSHLChunkTransitPtr program(const std::string& name)
    {
        SimpleSHLChunkTransitPtr shl = SimpleSHLChunk::create();
        shl->setFragmentProgram("#version 120\n// " +
                                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + " " +
                                name + "\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        return shl;
    }

    // One use of a program in a frame: what the window's thread gave of its draws and what the
    // driver drew of them.
    struct Use
    {
        SimpleSHLChunk* chunk;
        double          given;
        double          drawn;
        bool            shipped;
    };

    // One frame of `uses`, ended as the window ends it; a program the window does not let draw
    // (refused, or past the frame's draws) is not used.
    void frame(const std::vector<Use>& uses)
    {
        budget().startFrame();
        for(const Use& use : uses)
        {
            ProgramDrawTiming::Program program;
            program.chunk   = use.chunk;
            program.shipped = use.shipped;
            if(!ProgramDrawTiming::mayUse(&env, program))
                continue;
            ProgramDrawTiming::startUse(&env, program);
            driver.give(use.given);
            driver.draw(use.drawn);
            ProgramDrawTiming::stopUse();
        }
        ProgramDrawTiming::frameEnded(window);
    }

    MadeUpDriver       driver;
    RenderActionRefPtr action;
};

// On a driver that draws on the processor, one finish of a frame's draws cannot tell whose they
// were where several programs drew: a frame's only program is charged with all of it, but among
// several none is, not the file's program beside one of our own (which are not timed) either.
// Such a frame is followed by one that times each program alone, and there only the slow one is
// refused. Each is charged with what the drawing threads drew since its use began, not with what
// they drew in the minutes before.
TEST_F(ProgramDrawTimingGLTest, EachProgramIsChargedWithItsOwnDraws)
{
    const double slow = 2 * limit(), quick = 0.01 * limit();
    struct Case
    {
        const char* what;
        // Per program (a, b, ours): its draws each frame, whether it is one of our own, and
        // whether it is refused after the first frame and after the second.
        double drawn[3];
        bool   refusedFirst[2];
        bool   refusedSecond[2];
    };
    const Case cases[] = {
        {"a frame's only program, slow", {slow, -1, -1}, {true, false}, {true, false}},
        {"a frame's only program, quick", {quick, -1, -1}, {false, false}, {false, false}},
        {"two programs, the second slow", {quick, slow, -1}, {false, false}, {false, true}},
        {"two programs, both quick", {quick, quick, -1}, {false, false}, {false, false}},
        {"a quick program beside a slow one of our own", {quick, -1, slow}, {false, false}, {false, false}},
        {"a slow program beside a quick one of our own", {slow, -1, quick}, {false, false}, {true, false}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimpleSHLChunkRecPtr chunks[3] = {program(std::string(c.what) + " a"), program(std::string(c.what) + " b"),
                                          program(std::string(c.what) + " ours")};
        std::vector<Use>     uses;
        for(int i = 0; i < 3; ++i)
        {
            if(c.drawn[i] >= 0)
                uses.push_back({chunks[i].get(), quick / 10, c.drawn[i], i == 2});
        }
        frame(uses);
        EXPECT_EQ(ProgramDrawTiming::isRefused(chunks[0]), c.refusedFirst[0]);
        EXPECT_EQ(ProgramDrawTiming::isRefused(chunks[1]), c.refusedFirst[1]);
        frame(uses);
        EXPECT_EQ(ProgramDrawTiming::isRefused(chunks[0]), c.refusedSecond[0]);
        EXPECT_EQ(ProgramDrawTiming::isRefused(chunks[1]), c.refusedSecond[1]);
        ProgramDrawTiming::windowGone(window);
    }
}

// On a graphics card each program's draws are timed by a time query of their own, read at the
// frame's end: a slow program is refused there, beside a quick one that is not. What the finish
// took past what the queries told is shared among the programs by what each told, unless a query
// told more than the clock and was dropped: its program's draws are then among that time, which
// no other program is charged with.
TEST_F(ProgramDrawTimingGLTest, OnAGraphicsCardEachProgramIsChargedWhatItsQueryTold)
{
    ASSERT_TRUE(window->getGLVersion() >= 0x0303 || window->hasExtension("GL_ARB_timer_query"));
    driver.name       = "Made-up graphics card";
    const double slow = 2 * limit(), quick = 0.01 * limit();
    struct Case
    {
        const char* what;
        double      queried[2]; // what the programs' queries tell
        bool        refused[2];
    };
    const Case cases[] = {
        {"queries that tell each program's draws", {quick, slow}, {false, true}},
        {"queries that tell a part of them", {quick / 2, 0.6 * limit()}, {false, true}},
        {"queries that tell a quick program took most", {slow, quick}, {true, false}},
        {"a slow program's query that tells more than the clock", {quick, 100 * limit()}, {false, false}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimpleSHLChunkRecPtr a = program(std::string(c.what) + " a"), b = program(std::string(c.what) + " b");
        driver.queried = {c.queried[0], c.queried[1]};
        frame({{a.get(), quick / 10, quick, false}, {b.get(), quick / 10, slow, false}});
        EXPECT_EQ(ProgramDrawTiming::isRefused(a), c.refused[0]);
        EXPECT_EQ(ProgramDrawTiming::isRefused(b), c.refused[1]);
        ProgramDrawTiming::windowGone(window);
    }
}

} // namespace
