// The GLSL front end runs in a helper process of its own (the program OSGShaderWeigh, beside the
// programs): it allocates and recurses as the program it reads nests, and it may fail on a
// program no compiler accepts. The helper reads one stage at a time under a budget of memory and
// processor time and answers its weight (OSGShaderStageWeigher.h); one that crashes, passes its
// budget or hangs is ended, its stage refused, and the next stage starts a new helper. One helper
// serves the whole program, so that the front end's tables of built-in functions are made once.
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
    double                   seconds     = 0;          // processor time
    UInt64                   stackRoom   = ~UInt64(0); // the driver's: a stage past it needs no tree
};

// Weighs a stage in the helper: `failed` with the reason in `note` when the helper is missing,
// ended before it answered (the limit it passed, the signal that ended it) or gave no answer.
OSG_SYSTEM_DLLMAPPING StageWeighing weigh(const Request& request);

// The helper's side: answers the requests read from `in` on `out` until `in` ends; its exit code.
OSG_SYSTEM_DLLMAPPING int serve(int in, int out);

// Where the helper lies: bin/ beside the library's lib/.
OSG_SYSTEM_DLLMAPPING std::string helperPath();

} // namespace ShaderWeighProcess

} // namespace OSG
