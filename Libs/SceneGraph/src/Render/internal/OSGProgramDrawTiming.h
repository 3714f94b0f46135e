// How a window's frame bounds what its shader programs' draws take, since no trial knows a value
// edited later, a larger window or the draw states a scene adds. Each program is charged with its
// own draws only: on a driver that draws on the processor (llvmpipe, softpipe) with the processor
// time its draws took (the drawing thread's while they are given, the driver's threads' while
// they rasterise, divided among the threads that did), which a busy machine does not stretch;
// elsewhere with the clock and a time query. A program past what one program's draws may take in a
// frame is refused for good (until its shaders change), its line in the frame that found it; a
// frame past what all its programs' draws may take draws the rest with fixed function. Builds
// (trials, compiles, links) are charged to the frame's builds in processor time; past the frame's
// bound the rest wait for a later frame, and after a slow build no build starts for as long again
// on the clock (said in one line). The project's own programs (OSGShippedShaders.h) are neither
// timed nor refused nor skipped, and their builds never wait but for the frame's count of programs.
// The limits are the frame budget's (FrameBudget::Default*Seconds).
#pragma once

#include "OSGBaseTypes.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace OSG
{

class DrawEnv;
class FieldContainer;
class FrameBudget;
class Window;

namespace ProgramDrawTiming
{

// The limits in force for `budget`: its seconds; a frame's builds and a slow build times a
// sanitized build's factor (its helper is slower), draws not (the driver is not instrumented).
OSG_SYSTEM_DLLMAPPING double programDrawLimit(const FrameBudget& budget);
OSG_SYSTEM_DLLMAPPING double frameDrawLimit(const FrameBudget& budget);
OSG_SYSTEM_DLLMAPPING double frameBuildLimit(const FrameBudget& budget);
OSG_SYSTEM_DLLMAPPING double slowBuildLimit(const FrameBudget& budget);

// A program the window puts in use.
struct Program
{
    FieldContainer* chunk    = nullptr;
    bool            shipped  = false; // one of the project's own
    bool            building = false; // built (trial, compile, link) at this use
};

// What the program chunks' side gives: what a line calls a program beside its container's name or
// number (what it is drawn for, its file), and what follows a refusal (the verdict kept for its
// texts and values).
typedef std::string (*Namer)(const FieldContainer* chunk, const FieldContainer* drawnFor);
typedef void (*RefusalHandler)(FieldContainer* chunk, const std::string& why);
OSG_SYSTEM_DLLMAPPING void setHandlers(Namer namer, RefusalHandler refused);

// Ends the draws of the program in use, and the frame of env's window where env's action has begun
// another since (a caller that draws without the window's frame end).
OSG_SYSTEM_DLLMAPPING void endUse(DrawEnv* env);
// Whether `program` may be drawn with its program now: not refused by the window, the frame's draws
// within their limit, and a build not waiting (the pause, the frame's builds, its count of
// programs). When not, the skip is told once (the frame budget's line) and it draws with fixed
// function.
OSG_SYSTEM_DLLMAPPING bool mayUse(DrawEnv* env, const Program& program);

// Times a build from its making to end(): charged to env's frame (the drawing thread's and the
// helper's processor time); a slow build, or one that passes the frame's bound, pauses builds.
class OSG_SYSTEM_DLLMAPPING Build
{
  public:
    Build(DrawEnv* env, const Program& program);
    void end();

  private:
    DrawEnv* _env;
    Program  _program;
    double   _threadAt;
    double   _triedAt;
    double   _clockAt;
};

// The program is in use from now on (after mayUse and its build); its draws are timed until the
// next program's use, its deactivation or the frame's end.
OSG_SYSTEM_DLLMAPPING void startUse(DrawEnv* env, const Program& program);
OSG_SYSTEM_DLLMAPPING void stopUse();

// The window's frame ended (Window::frameExit): its draws are finished, charged, and a program past
// its limit refused and named now.
OSG_SYSTEM_DLLMAPPING void frameEnded(const Window* window);
// The window's context goes: its timing (queries, the frame) is forgotten.
OSG_SYSTEM_DLLMAPPING void windowGone(const Window* window);
// The program is gone, or its shaders changed: its refusal and timing are forgotten.
OSG_SYSTEM_DLLMAPPING void programGone(const FieldContainer* chunk);
OSG_SYSTEM_DLLMAPPING void forgetRefusal(const FieldContainer* chunk);
OSG_SYSTEM_DLLMAPPING bool isRefused(const FieldContainer* chunk);

// Whether a window whose driver names itself `renderer` (GL_RENDERER) draws on the processor.
OSG_SYSTEM_DLLMAPPING bool drawsOnTheProcessor(const std::string& renderer);

// What the driver's drawing threads took of the processor while they drew: the sum of `seconds`
// (each thread's) divided among the threads that took at least a quarter of the busiest one's, so
// that a draw over one part of the view, which one thread draws, counts whole.
OSG_SYSTEM_DLLMAPPING double drawingThreadsSeconds(const double* seconds, std::size_t count);

// What the timing reads of the machine: the clock, the drawing thread's processor time, the
// driver's drawing threads and theirs, the driver's name and what a time query told, and how it
// finishes the draws given so far. Each is the machine's; a test gives figures of its own, so that
// its verdict follows from them alone.
class OSG_SYSTEM_DLLMAPPING Readings
{
  public:
    virtual ~Readings() = default;
    virtual double clock();
    virtual double thread();
    // The driver's drawing threads (llvmpipe's "llvmpipe-<n>") and the processor time of one of
    // them, -1 once it is gone.
    virtual std::vector<pid_t> drawingThreads();
    virtual double             threadSeconds(pid_t tid);
    // GL_RENDERER of the current context, empty where it tells none.
    virtual std::string renderer();
    // What the ended time query (GL_TIME_ELAPSED) told.
    virtual double querySeconds(unsigned query);
    // Waits until the current context's draws given so far are drawn (glFinish).
    virtual void finish();
};

// What the timing reads now: the machine's, or a test's.
OSG_SYSTEM_DLLMAPPING Readings& readings();
// For tests: the timing reads `given` (the machine's again for null).
OSG_SYSTEM_DLLMAPPING void setReadingsForTests(Readings* given);

} // namespace ProgramDrawTiming

} // namespace OSG
