// A shader program's trial runs in a helper process (the program OSGShaderWeigh, beside the
// programs): the driver allocates, recurses and loops as the program makes it, and may crash on
// it. The helper makes a context like the window's (OSGShaderTrialContext.h) once, then compiles,
// links and draws one program at a time, each on stacks no deeper than the window's. The calling
// program watches it by its own clock: a program whose trial crashes the helper or passes the
// processor time or the memory room of a trial is refused, and the next program starts a new
// helper; a helper that hangs or will not take its requests is ended, and no program is tried for
// the rest of the run. One helper serves the whole program (its context is made once).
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

// The bounds of one trial, on the calling side's own clock and looks.
struct Bounds
{
    double seconds     = 0; // processor time, from the request's sending to the answer
    UInt64 memoryBytes = 0; // resident memory above what the helper held before the request
};

struct Trial
{
    enum Outcome
    {
        Drawn,       // compiled, linked and drawn within the bounds
        NotCompiled, // the driver rejected a shader: the window's compile tells why
        NotLinked,   // the driver did not link it: the window's link tells why
        Refused,     // it crashed the driver or passed a bound: `why`
        NotTried     // no trial could be made (no helper, no context like the window's): `why`
    };
    Outcome     outcome = NotTried;
    std::string why;
    // The helper's processor time from the request's sending to its end, as the calling side saw it.
    double seconds = 0;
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

// The processor time a new helper may take to make its context.
constexpr double StartSeconds = 10;

// How often in a row a helper may end before it took a request (at its start, or while it
// waited) before no program is tried for the rest of the run; each such end starts a new helper.
constexpr int UntakenEnds = 3;

// The clock's bound on sending a request, until the helper tells it took it: a helper that reads
// its request slowly holds the drawing thread while it works on nothing. A second for each MiB of
// the request, beside 10 s: a helper starved of a processor on a busy machine still reads a MiB
// in a few milliseconds each time it runs. A request not taken in time ends the trials for the
// run, as a hang does.
double requestSeconds(UInt64 requestBytes);

// Tries the program of `request` on a context as `context` describes, in the helper.
OSG_SYSTEM_DLLMAPPING Trial tryProgram(const ShaderTrialContext::Description& context, const Request& request,
                                       const Bounds& bounds);

// Starts a helper for a context as `context` describes on a thread of its own, unless one runs:
// its start and its context are then made while the program goes on, ahead of the first trial,
// which waits for it.
OSG_SYSTEM_DLLMAPPING void startAhead(const ShaderTrialContext::Description& context);

// The helper's side: makes the context the first message asks for, then answers the requests
// read from `in` on `out` until `in` ends; its exit code.
OSG_SYSTEM_DLLMAPPING int serve(int in, int out);

// Where the helper lies: bin/ beside the library's lib/.
OSG_SYSTEM_DLLMAPPING std::string helperPath();

// For tests: the helper is started by `command` (the program and its arguments) instead of the
// helper beside the library (an empty command brings that back), and taken for hung after
// `hungSeconds`. The helper in use is ended, and what the run learnt of helpers is forgotten
// (a hang, helpers that ended before they took a request, contexts no helper could make).
OSG_SYSTEM_DLLMAPPING void setHelperForTests(const std::vector<std::string>& command, double hungSeconds = HungSeconds);

} // namespace ShaderTrialProcess

} // namespace OSG
