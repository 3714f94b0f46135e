// The GLSL front end runs in a helper process of its own (the program OSGShaderWeigh, beside the
// programs): it allocates and recurses as the program it reads nests, and it may fail on a
// program no compiler accepts. The helper reads one stage at a time under a budget of memory and
// processor time and answers its weight (OSGShaderStageWeigher.h); one that crashes or passes its
// budget is ended, its stage refused, and the next stage starts a new helper; one that hangs is
// ended and no stage is weighed for the rest of the run. One helper serves the whole program, so
// that the front end's tables of built-in functions are made once.
// Both sides are here, so they speak one protocol.
#pragma once

#include "OSGShaderFrontEnd.h"
#include "OSGShaderStageWeigher.h"

#include <string>
#include <vector>

namespace OSG
{

namespace ShaderWeighProcess
{

struct Request
{
    ShaderStage              stage = ShaderStage::Fragment;
    std::vector<std::string> texts;
    UInt64                   memoryBytes = 0;          // the helper's heap beyond what it holds between stages
    UInt64                   stackBytes  = 0;          // the stack the front end runs on
    double                   seconds     = 0;          // processor time of the stage itself
    UInt64                   stackRoom   = ~UInt64(0); // the driver's: a stage past it needs no tree
};

// What the helper spent on a request, in seconds of its processor time by its own clock.
struct Spent
{
    double start   = 0; // starting, when the request started a new helper (to the request read)
    double prepare = 0; // the front end's tables for the versions the stage's texts name
    double stage   = 0; // the stage itself: what its processor time is charged with
};

// A helper that has neither used nor waited for a processor this long is hung. The first hang
// of a run ends the weighing for the rest of it: a helper stopped or blocked by something
// outside the program (a stop signal, a debugger, a file system that does not answer) leaves
// its successors no better off, and each would freeze the drawing thread as long again.
constexpr double HungSeconds = 60;

// Weighs a stage in the helper: `failed` with the reason in `note` when the helper cannot be
// started, ended before it answered (the limit it passed, the signal that ended it), hung, or
// gave no answer. The request is sent and the answer read under the watch. A helper that ended
// before it took the request (ended while it waited, or at its start) is started again and the
// request sent once more. `spent` (when given) gets what the helper spent on it.
OSG_SYSTEM_DLLMAPPING StageWeighing weigh(const Request& request, Spent* spent = nullptr);

// The helper's side: answers the requests read from `in` on `out` until `in` ends; its exit code.
OSG_SYSTEM_DLLMAPPING int serve(int in, int out);

// Where the helper lies: bin/ beside the library's lib/.
OSG_SYSTEM_DLLMAPPING std::string helperPath();

// For tests: the helper is started by `command` (the program and its arguments) instead of the
// helper beside the library (an empty command brings that back), and taken for hung after
// `hungSeconds`. The helper in use is ended, and a hang seen before is forgotten.
OSG_SYSTEM_DLLMAPPING void setHelperForTests(const std::vector<std::string>& command, double hungSeconds = HungSeconds);

} // namespace ShaderWeighProcess

} // namespace OSG
