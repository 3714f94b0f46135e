#include "OSGProgramDrawTiming.h"

#include "OSGDrawEnv.h"
#include "OSGFieldContainer.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFrameBudget.h"
#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGRenderActionBase.h"
#include "OSGShaderTrial.h"
#include "OSGWindow.h"

#include "Format.h"

#include <sys/types.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace ProgramDrawTiming
{

namespace
{

// A frame whose programs' draws took this share of a limit, where it could not tell which program
// took them (several programs, one finish), is followed by a precise frame: each program's draws
// are finished and timed alone. Finished so every frame, a frame of 100 small programs took 28 ms
// instead of 6 ms.
constexpr double PreciseShare = 0.1;

double clockSeconds()
{
    return readings().clock();
}

// The processor time of the calling thread (the window draws, compiles and links on it).
double threadSeconds()
{
    return readings().thread();
}

std::string secondsText(double seconds)
{
    return ::Util::formatSeconds(seconds) + " s";
}

double threadSecondsOf(pid_t tid)
{
    return readings().threadSeconds(tid);
}

// Listed at a window's first timed program and again after one of them is gone: a context made or
// gone brings or takes some.
std::vector<pid_t> drawingThreads()
{
    return readings().drawingThreads();
}

std::vector<double> secondsOf(const std::vector<pid_t>& tids)
{
    std::vector<double> seconds;
    for(pid_t tid : tids)
        seconds.push_back(threadSecondsOf(tid));
    return seconds;
}

// What the driver's threads drew since `at` (their times then).
double drawnSince(const std::vector<pid_t>& tids, const std::vector<double>& at)
{
    std::vector<double> spent;
    for(std::size_t i = 0; i < tids.size() && i < at.size(); ++i)
    {
        const double now = threadSecondsOf(tids[i]);
        if(now >= 0 && at[i] >= 0)
            spent.push_back(now - at[i]);
    }
    return drawingThreadsSeconds(spent.data(), spent.size());
}

// A window's frame: how its driver is timed, and what its programs' draws took.
struct FrameTiming
{
    bool   told      = false; // whether the driver was asked what it is
    bool   processor = false; // its driver draws on the processor
    int    queries   = 0;     // whether the context has time queries
    bool   precise   = false; // this frame finishes and times each program alone
    double drawn     = 0;     // what this frame's programs' draws took so far (given parts, precise)
    // The frame's action's budget and its frame's number.
    FrameBudget* budget = nullptr;
    UInt64       serial = 0;
    // The programs put in use in this frame (the project's own too).
    std::set<const FieldContainer*> used;
    // Draws told only at the frame's end: the program, what it was drawn for (a container's id),
    // what its use took on this side, and its time query (0 for none) begun at `since`.
    struct Pending
    {
        FieldContainer* chunk;
        UInt32          drawnFor;
        double          given;
        GLuint          query;
        double          since;
    };
    std::vector<Pending> pending;
    // The driver's threads and their processor time at the frame's first timed program.
    std::vector<pid_t>  threads;
    std::vector<double> threadsAt;
    // Query objects read and free for the next frame (the window's context's).
    std::vector<GLuint> queryPool;
};

std::map<const Window*, FrameTiming>& frames()
{
    static std::map<const Window*, FrameTiming> timings;
    return timings;
}

// The program in use whose draws are timed, and since when.
struct InUse
{
    FieldContainer*     chunk    = nullptr;
    FrameTiming*        frame    = nullptr;
    UInt32              drawnFor = 0;
    double              threadAt = 0;
    double              clockAt  = 0;
    GLuint              query    = 0;
    bool                finish   = false; // its draws are finished at its end of use
    std::vector<double> threadsAt;
};

InUse& inUse()
{
    static InUse use;
    return use;
}

// The programs the window refused for their draws, and why.
std::unordered_map<const FieldContainer*, std::string>& refusals()
{
    static std::unordered_map<const FieldContainer*, std::string> refused;
    return refused;
}

struct Handlers
{
    Namer          namer   = nullptr;
    RefusalHandler refused = nullptr;
};

Handlers& handlers()
{
    static Handlers h;
    return h;
}

// What the scene calls the program of `chunk` drawn for the container `drawnFor` ("drawn for the
// material 'M', of the file 'f.frag'"), empty where nothing more is known.
std::string sourceOf(const FieldContainer* chunk, UInt32 drawnFor)
{
    const FieldContainer* core = drawnFor != 0 ? FieldContainerFactory::the()->getContainer(drawnFor) : nullptr;
    return handlers().namer != nullptr ? handlers().namer(chunk, core) : std::string();
}

// The program's container (its name or number) and what the scene calls it.
std::string nameOf(const FieldContainer* chunk, UInt32 drawnFor)
{
    const std::string source = sourceOf(chunk, drawnFor);
    return printableForLog(describeContainer(chunk)) + (source.empty() ? "" : " (" + source + ")");
}

UInt32 drawnForOf(const DrawEnv* env)
{
    return env != nullptr && env->getDrawnCore() != nullptr ? env->getDrawnCore()->getId() : 0;
}

// The pause after a slow build: no build starts before `resumeAt` on the clock. The programs that
// waited in it, and how many of them a line told.
struct Pause
{
    double                          resumeAt = 0;
    std::set<const FieldContainer*> waited;
    std::size_t                     told = 0;
};

Pause& pause()
{
    static Pause p;
    return p;
}

double slowdown()
{
    return ShaderTrial::figures().slowdown;
}

// Refuses `chunk` where its draws took `spent` in one frame, more than one program's limit: named
// now, and not drawn with its program again until its shaders change.
void refuseOver(FieldContainer* chunk, UInt32 drawnFor, double spent, const FrameBudget& budget)
{
    const double limit = programDrawLimit(budget);
    if(chunk == nullptr || spent <= limit || refusals().count(chunk) != 0)
        return;
    const std::string why =
        "its draws took " + secondsText(spent) + " in one frame, more than a program's " + secondsText(limit);
    refusals()[chunk]        = why;
    const std::string source = sourceOf(chunk, drawnFor);
    SWARNING << "ShaderProgramChunk: " << printableForLog(describeContainer(chunk)) << " is not compiled: " << why
             << "; drawing with fixed function." << (source.empty() ? "" : " It is the program " + source + ".")
             << std::endl;
    if(handlers().refused != nullptr)
        handlers().refused(chunk, why);
}

// What the draws of the program in use took, now that they are finished (on the processor: the
// drawing thread's time over its use and the driver's threads' time since; elsewhere the clock).
double finishedSeconds(const InUse& use)
{
    readings().finish();
    if(!use.frame->processor)
        return clockSeconds() - use.clockAt;
    const double given = threadSeconds() - use.threadAt;
    return given + drawnSince(use.frame->threads, use.threadsAt);
}

// Ends a window's frame: its draws that a query or the frame's finish tells are charged, a program
// past its limit refused, and the next frame made a precise one where this one took long without
// telling whose draws those were.
void endFrame(FrameTiming& frame)
{
    if(inUse().frame == &frame)
        stopUse();
    if(frame.budget == nullptr)
        return;
    FrameBudget* const budget = frame.budget;
    frame.budget              = nullptr;
    double total              = frame.drawn;
    bool   precise            = false;
    if(!frame.pending.empty())
    {
        const double threadAt = threadSeconds();
        const double clockAt  = clockSeconds();
        readings().finish();
        // On the processor: what the driver's threads drew since the frame's first timed program (a
        // driver without threads draws on this one, in the finish).
        const double finished = frame.processor
                                    ? drawnSince(frame.threads, frame.threadsAt) + threadSeconds() - threadAt
                                    : clockSeconds() - clockAt;
        // Each program's draws: what its uses took on this side, and what its queries told.
        struct Spent
        {
            double given    = 0;
            double queried  = 0;
            UInt32 drawnFor = 0;
        };
        std::map<FieldContainer*, Spent> spent;
        double                           queried = 0;
        bool                             told    = true;
        for(const FrameTiming::Pending& pending : frame.pending)
        {
            Spent& entry   = spent[pending.chunk];
            entry.drawnFor = pending.drawnFor;
            entry.given += pending.given;
            total += pending.given;
            if(pending.query == 0)
                continue;
            const double query = readings().querySeconds(pending.query);
            frame.queryPool.push_back(pending.query);
            // More than the clock since it began is no time of its draws (a query whose draws a
            // driver split into two scenes counts what came between).
            if(query > clockSeconds() - pending.since)
            {
                told = false;
                continue;
            }
            entry.queried += query;
            queried += query;
            total += query;
        }
        frame.pending.clear();
        // What the finish took past what queries told is the frame's programs' too: all of it a
        // frame's only program's, else shared by what queries told each. Where nothing tells whose
        // it is (on the processor, with several programs; a query dropped, whose program's draws
        // are then among it), it counts in the frame's total, which is then more than any one
        // program's: past a share of a limit, the next frame times each program alone.
        const double untold = finished - queried;
        if(untold > 0)
        {
            total += untold;
            if(frame.used.size() == 1 && spent.size() == 1)
                spent.begin()->second.given += untold;
            else if(!frame.processor && queried > 0 && told)
            {
                for(auto& [chunk, entry] : spent)
                    entry.given += untold * entry.queried / queried;
            }
        }
        for(const auto& [chunk, entry] : spent)
            refuseOver(chunk, entry.drawnFor, entry.given + entry.queried, *budget);
        precise = !told;
    }
    const double least = std::min(programDrawLimit(*budget), frameDrawLimit(*budget));
    frame.precise      = precise || total > least * PreciseShare;
    frame.drawn        = 0;
    frame.used.clear();
    // The threads stay listed while they last (a context's threads live as long as it does).
    if(std::find(frame.threadsAt.begin(), frame.threadsAt.end(), -1.0) != frame.threadsAt.end())
        frame.threads.clear();
    frame.threadsAt.clear();
    // The programs that waited in the pause since the last such line, in one line.
    Pause& p = pause();
    if(p.waited.size() > p.told)
    {
        const double left = std::max(0.0, p.resumeAt - clockSeconds());
        SWARNING << "ShaderProgramChunk: " << p.waited.size()
                 << (p.waited.size() == 1 ? " shader program waits" : " shader programs wait")
                 << " for builds to resume after a slow build (in " << secondsText(left)
                 << "), drawing with fixed function until then." << std::endl;
        p.told = p.waited.size();
    }
}

// The frame of env's window, begun for env's action's frame: the one before ends.
FrameTiming& frameOf(DrawEnv* env)
{
    FrameTiming&      frame  = frames()[env->getWindow()];
    RenderActionBase* action = env->getAction();
    FrameBudget*      budget = action != nullptr ? &action->getFrameBudget() : nullptr;
    if(frame.budget != nullptr && budget != nullptr &&
       (frame.budget != budget || frame.serial != budget->getFrameSerial()))
        endFrame(frame);
    if(!frame.told)
    {
        frame.told      = true;
        frame.processor = drawsOnTheProcessor(readings().renderer());
        Window* window  = env->getWindow();
        frame.queries   = window->getGLVersion() >= 0x0303 || window->hasExtension("GL_ARB_timer_query");
    }
    if(budget != nullptr && frame.budget == nullptr)
    {
        frame.budget = budget;
        frame.serial = budget->getFrameSerial();
    }
    return frame;
}

} // namespace

// A program's and a frame's draws are the driver's work, which a sanitized build does not slow (the
// driver is not instrumented): they have the budget's figures in every build, where a limit grown
// by the factor would let a sanitized build's program draw several times its limit. Our own calls
// among a program's draws are a small share of them.
double programDrawLimit(const FrameBudget& budget)
{
    return budget.getProgramDrawSeconds();
}

double frameDrawLimit(const FrameBudget& budget)
{
    return budget.getFrameDrawSeconds();
}

// A build holds the helper's trial, which the sanitizer slows.

double frameBuildLimit(const FrameBudget& budget)
{
    return budget.getFrameBuildSeconds() * slowdown();
}

double slowBuildLimit(const FrameBudget& budget)
{
    return budget.getSlowBuildSeconds() * slowdown();
}

void setHandlers(Namer namer, RefusalHandler refused)
{
    handlers().namer   = namer;
    handlers().refused = refused;
}

bool drawsOnTheProcessor(const std::string& renderer)
{
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

double drawingThreadsSeconds(const double* seconds, std::size_t count)
{
    double sum = 0, most = 0;
    for(std::size_t i = 0; i < count; ++i)
    {
        sum += std::max(0.0, seconds[i]);
        most = std::max(most, seconds[i]);
    }
    std::size_t drew = 0;
    for(std::size_t i = 0; i < count; ++i)
        drew += most > 0 && seconds[i] >= most / 4 ? 1 : 0;
    return drew > 0 ? sum / double(drew) : 0;
}

void endUse(DrawEnv* env)
{
    stopUse();
    if(env != nullptr && env->getWindow() != nullptr && env->getAction() != nullptr)
    {
        const auto found = frames().find(env->getWindow());
        if(found != frames().end() && found->second.budget != nullptr &&
           (found->second.budget != &env->getAction()->getFrameBudget() ||
            found->second.serial != found->second.budget->getFrameSerial()))
            endFrame(found->second);
    }
}

bool mayUse(DrawEnv* env, const Program& program)
{
    if(isRefused(program.chunk))
        return false;
    RenderActionBase* action = env->getAction();
    if(action == nullptr)
        return true;
    FrameBudget& budget = action->getFrameBudget();
    if(program.shipped)
        return !program.building || budget.charge(program.chunk, FrameBudget::Programs, 1);
    const double frameLimit = frameDrawLimit(budget);
    if(budget.getDrawSeconds() > frameLimit)
    {
        budget.fitsSeconds(program.chunk, "drawing shader programs", budget.getDrawSeconds(), frameLimit,
                           nameOf(program.chunk, drawnForOf(env)));
        return false;
    }
    if(!program.building)
        return true;
    Pause& p = pause();
    if(clockSeconds() < p.resumeAt)
    {
        p.waited.insert(program.chunk);
        return false;
    }
    const double buildLimit = frameBuildLimit(budget);
    if(budget.getBuildSeconds() > buildLimit)
    {
        budget.fitsSeconds(program.chunk, "building shader programs", budget.getBuildSeconds(), buildLimit,
                           nameOf(program.chunk, drawnForOf(env)));
        return false;
    }
    return budget.charge(program.chunk, FrameBudget::Programs, 1);
}

Build::Build(DrawEnv* env, const Program& program)
    : _env(env), _program(program), _threadAt(threadSeconds()), _triedAt(ShaderTrial::triedSeconds()),
      _clockAt(clockSeconds())
{}

void Build::end()
{
    RenderActionBase* action = _env != nullptr ? _env->getAction() : nullptr;
    if(!_program.building || _program.shipped || action == nullptr)
        return;
    FrameBudget& budget  = action->getFrameBudget();
    const double seconds = threadSeconds() - _threadAt + ShaderTrial::triedSeconds() - _triedAt;
    budget.addBuildSeconds(seconds);
    const bool slow   = seconds > slowBuildLimit(budget);
    const bool frames = budget.getBuildSeconds() > frameBuildLimit(budget);
    if(!slow && !frames)
        return;
    // As long again on the clock: the frames between draw without building, and the events a viewer
    // queued meanwhile (a close among them) are taken after one such build, not after a trial in
    // each of the frames those events queued.
    const double now   = clockSeconds();
    const double again = now - _clockAt;
    Pause&       p     = pause();
    p.resumeAt         = now + again;
    p.waited.clear();
    p.told = 0;
    const std::string cause =
        slow ? "the build of " + nameOf(_program.chunk, drawnForOf(_env)) + " took " + secondsText(seconds) +
                   " of processor time, more than a slow build's " + secondsText(slowBuildLimit(budget))
             : "the frame's builds took " + secondsText(budget.getBuildSeconds()) +
                   " of processor time, more than a frame's " + secondsText(frameBuildLimit(budget));
    SWARNING << "ShaderProgramChunk: builds of shader programs pause for " << secondsText(again) << ": " << cause
             << "; programs not built by then draw with fixed function." << std::endl;
}

void startUse(DrawEnv* env, const Program& program)
{
    RenderActionBase* action = env->getAction();
    if(action == nullptr || env->getWindow() == nullptr)
        return;
    FrameTiming& frame = frameOf(env);
    frame.used.insert(program.chunk);
    if(program.shipped)
        return;
    InUse use;
    use.chunk    = program.chunk;
    use.frame    = &frame;
    use.drawnFor = drawnForOf(env);
    if(frame.processor && frame.threadsAt.empty())
    {
        if(frame.threads.empty())
            frame.threads = drawingThreads();
        frame.threadsAt = secondsOf(frame.threads);
    }
    if(frame.precise)
    {
        // What earlier draws left is not this program's.
        readings().finish();
        use.finish    = true;
        use.threadsAt = secondsOf(frame.threads);
    }
    else if(!frame.processor && frame.queries == 1)
    {
        // One time query at a time: where the program's own caller times, the draws are finished.
        GLint other = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &other);
        if(other == 0)
        {
            if(frame.queryPool.empty())
                glGenQueries(1, &use.query);
            else
            {
                use.query = frame.queryPool.back();
                frame.queryPool.pop_back();
            }
            glBeginQuery(GL_TIME_ELAPSED, use.query);
        }
        else
            use.finish = true;
    }
    else if(!frame.processor)
        use.finish = true;
    use.threadAt = threadSeconds();
    use.clockAt  = clockSeconds();
    inUse()      = use;
}

void stopUse()
{
    InUse use = inUse();
    if(use.chunk == nullptr && use.query == 0)
        return;
    inUse() = InUse();
    if(use.query != 0)
        glEndQuery(GL_TIME_ELAPSED);
    FrameTiming& frame  = *use.frame;
    FrameBudget* budget = frame.budget;
    if(use.chunk == nullptr || budget == nullptr)
    {
        if(use.query != 0)
            frame.queryPool.push_back(use.query);
        return;
    }
    if(use.finish)
    {
        const double seconds = finishedSeconds(use);
        frame.drawn += seconds;
        refuseOver(use.chunk, use.drawnFor, budget->addDrawSeconds(use.chunk, seconds), *budget);
        return;
    }
    // The rest of its draws is told at the frame's end; what its use took on this side counts now,
    // so that a frame past its limit draws its later programs with fixed function.
    const double given = frame.processor ? threadSeconds() - use.threadAt : clockSeconds() - use.clockAt;
    frame.pending.push_back({use.chunk, use.drawnFor, given, use.query, use.clockAt});
    refuseOver(use.chunk, use.drawnFor, budget->addDrawSeconds(use.chunk, given), *budget);
}

void frameEnded(const Window* window)
{
    const auto found = frames().find(window);
    if(found != frames().end())
        endFrame(found->second);
}

void windowGone(const Window* window)
{
    const auto found = frames().find(window);
    if(found == frames().end())
        return;
    if(inUse().frame == &found->second)
        inUse() = InUse();
    frames().erase(found);
}

void programGone(const FieldContainer* chunk)
{
    // A query timing its draws ends at the next program's use; its draws are not counted.
    if(inUse().chunk == chunk)
        inUse().chunk = nullptr;
    for(auto& [window, frame] : frames())
    {
        for(FrameTiming::Pending& pending : frame.pending)
        {
            if(pending.chunk == chunk)
                pending.chunk = nullptr;
        }
        frame.used.erase(chunk);
    }
    pause().waited.erase(chunk);
    refusals().erase(chunk);
}

void forgetRefusal(const FieldContainer* chunk)
{
    refusals().erase(chunk);
}

bool isRefused(const FieldContainer* chunk)
{
    return refusals().count(chunk) != 0;
}

} // namespace ProgramDrawTiming

} // namespace OSG
