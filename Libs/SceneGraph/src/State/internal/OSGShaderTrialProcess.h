// A shader program's trial runs in a helper process (the program OSGShaderTrial, beside the
// programs): the driver allocates, recurses and loops as the program makes it, and may crash on
// it. The helper makes a context like the window's (OSGShaderTrialContext.h) once, then compiles,
// links and draws one program at a time, each on stacks no deeper than the window's. The calling
// program watches it by its own clock: a program whose trial crashes the helper or passes the
// processor time, the clock or the memory room of a trial is refused, and the next program starts
// a new helper; a helper ended from outside in a trial tries the program once more in a new one,
// one this program ended (it closed its socket and went on) does not; a helper that hangs or will not take its requests is ended, and no program is tried for the rest
// of the run. One helper serves the whole program (its context is made once).
// Both sides are here, so they speak one protocol.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialDrawState.h"
#include "OSGShaderTrialProtocol.h"

#include <string>
#include <vector>

namespace OSG
{

namespace ShaderTrialProcess
{

// One shader object of a program: its type (GL_VERTEX_SHADER, ...) and text.
struct Shader
{
    UInt32             type = 0;
    const std::string* text = nullptr;
};

// A program's trial: the stacks it is compiled, linked and drawn on, what it is drawn in and over,
// the values of its variables and its shaders (the backstop's room is the bounds').
using Request = ShaderTrialProtocol::Request;

// The bounds of one trial, on the calling side's own clock and looks (the helper's and its
// descendants'). A helper's start is bounded by the room of a trial.
struct Bounds
{
    double seconds     = 0; // processor time, from the request's sending to the answer
    UInt64 memoryBytes = 0; // resident memory above what the helper held before the request
    // The clock, from the helper's note that it took the request to the answer, less what the
    // helper waited for a processor; 0 for the one the processor time gives (clockSeconds).
    double clockSeconds = 0;
};

struct Trial
{
    enum Outcome
    {
        Drawn,       // compiled, linked and drawn within the bounds
        NotCompiled, // the driver rejected a shader: the window's compile tells why
        NotLinked,   // the driver did not link it: the window's link tells why
        Refused,     // it crashed the driver or passed a bound: `why`
        NotTried     // no trial could be made (no helper, no context like the window's, the helper
                     // ended from outside in two trials of it, or by this program): `why`
    };
    Outcome     outcome = NotTried;
    std::string why;
    // The helper's processor time from the request's sending to its end, as the calling side saw it
    // (its descendants' with it).
    double seconds = 0;
    // The clock from the request's sending to its end, less what the helper waited for a processor
    // meanwhile (the machine's other work): at least its bound on the clock for a trial that ended
    // on it, however little processor time the helper took.
    double clockSeconds = 0;
    // What the whole trial held the thread that asked for it, as a close waiting for that thread
    // sees it: the clock of it all (the helper's start, where one was started), less what the
    // helpers waited for a processor, or the helper's processor time where that is more.
    double heldSeconds = 0;
    // Whether a new helper was started on this trial's way (or ahead of it) in place of one that a
    // refused trial ended (a crash, a bound passed), and that start's processor time (the helper's
    // start, its context and the driver's set-up): what the refusal cost beyond its own trial.
    bool   restarted      = false;
    double restartSeconds = 0;
};

// A helper that has neither used nor waited for a processor this long is hung. The first hang
// of a run ends the trials for the rest of it: a helper stopped or blocked by something outside
// the program (a stop signal, a debugger, a display that does not answer) leaves its successors
// no better off, and each would freeze the drawing thread as long again.
constexpr double HungSeconds = 60;

// The processor time a new helper may take to make its context. Its memory is bounded by the
// room of a trial.
constexpr double StartSeconds = 10;

// A trial is bounded on the clock too, from the helper's note that it took the request, and a
// start from its start: at this many times their processor time (60 s for a trial's 30 s, 40 s
// for a start; see clockSeconds). The clock leaves out what the helper waited for a processor, as
// the scheduler counts its threads' waits: the machine's other work does not make a program's
// trial end on it (a program that Mesa draws in 3 s of processor time is not refused on a machine
// loaded twelve times over). The processor time alone does not bound a helper that works a
// little and often, or waits on a device: such a program is refused once the clock's bound
// passes. The driver compiles and links a program on one thread and draws it on several
// (llvmpipe), so where the helper has a processor to itself a trial's clock is at most about its
// processor time; twice leaves a loaded machine room: a helper that gets half a processor passes
// every program within the processor bound, and the heaviest public program (6.9 s alone) is
// refused only below a ninth of one. It is not more since the drawing thread waits for the trial:
// a window closed meanwhile closes at most this long after (60 s, as long as a hang is waited
// for). A helper that neither used nor waited for a processor over the last half of the bound is
// taken for hung.
constexpr double ClockPerProcessorSecond = 2;

// The clock's bound of a trial or start of `processorSeconds`: ClockPerProcessorSecond times them,
// and never less than them and ClockAllowance: a trial at the run's own bound (30 s) ends within a
// minute on the clock. A bound of a few seconds, as tests set, then ends a helper that works on
// one thread on its processor time first, with the watch's grace past it, even where the machine
// is loaded three times over (a suite of tests beside a build: 6 s of work took 21 s there).
constexpr double ClockAllowance = 30;
double           clockSeconds(double processorSeconds);

// How often in a row a helper may end before it took a request (at its start, or while it
// waited) before no program is tried for the rest of the run; each such end starts a new helper.
// An end from outside (a signal that is not one of the driver's faults: the kernel's
// out-of-memory killer, a user's kill) is not counted: it says nothing of the helper.
constexpr int UntakenEnds = 3;

// The clock's bound on sending a request, until the helper tells it took it: a helper that reads
// its request slowly holds the drawing thread while it works on nothing. A second for each MiB of
// the request, beside 10 s: a helper starved of a processor on a busy machine still reads a MiB
// in a few milliseconds each time it runs (and the clock leaves its waits for a processor out, as
// a trial's does). A request not taken in time ends the trials for the run, as a hang does.
double requestSeconds(UInt64 requestBytes);

// Tries the program of `request` on a context as `context` describes, in the helper.
OSG_SYSTEM_DLLMAPPING Trial tryProgram(const ShaderTrialContext::Description& context, const Request& request,
                                       const Bounds& bounds);

// Starts a helper for a context as `context` describes on a thread of its own, unless one runs:
// its start and its context are then made while the program goes on, ahead of the first trial,
// which waits for it.
OSG_SYSTEM_DLLMAPPING void startAhead(const ShaderTrialContext::Description& context);

// Starts a helper, unless one runs or is busy, before any window tells its context: the helper's
// process starts (the caller waits for that alone) and sets its driver up while the program makes
// its window; the context is made when a window describes it (startAhead) or at the first trial.
OSG_SYSTEM_DLLMAPPING void startProcessAhead();

// The helper's side: makes the context the first message asks for, then answers the requests
// read from `in` on `out` until `in` ends; its exit code. A helper started before any window told
// its context (`prepare`) sets the driver up first (ShaderTrialContext::prepareDriver).
OSG_SYSTEM_DLLMAPPING int serve(int in, int out, bool prepare = false);

// Where the helper lies: bin/ beside the library's lib/.
OSG_SYSTEM_DLLMAPPING std::string helperPath();

// For tests: the helper is started by `command` (the program and its arguments) instead of the
// helper beside the library (an empty command brings that back), taken for hung after
// `hungSeconds`, and its start bounded on the clock at `startClockSeconds` (0: the one of
// StartSeconds). The helper in use is ended, and what the run learnt of helpers is forgotten (a
// hang, helpers that ended before they took a request, contexts no helper could make).
OSG_SYSTEM_DLLMAPPING void setHelperForTests(const std::vector<std::string>& command, double hungSeconds = HungSeconds,
                                             double startClockSeconds = 0);

} // namespace ShaderTrialProcess

} // namespace OSG
