// The weight of one stage of a program as the driver's compiler will need it, told by the GLSL
// front end (OSGShaderFrontEnd.h) from the stage's texts once their macros were bounded
// (OSGShaderMacroBound.h): the trees of the texts weighed as the driver inlines and grafts them
// (OSGShaderTreeWeight.h), and the depth of each expression as written, which the driver's parser
// holds before it folds constants. A stage the front end cannot read is weighed by a bound from
// its preprocessed tokens alone (OSGShaderTokenWeight.h). Runs glslang: in the weighing helper
// process (OSGShaderWeighProcess.h), on a stack sized for the texts.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderFrontEnd.h"

#include <string>
#include <vector>

namespace OSG
{

struct StageWeighing
{
    bool   parsed     = false; // the front end read every text
    UInt64 stackBytes = 0;     // the driver's stack at the deepest point
    UInt64 nodes      = 0;     // the nodes the driver holds, calls inlined
    // The components the stage's arrays hold: those it writes, which the driver lowers, and the
    // others (ShaderTreeWeight).
    UInt64 temporaryComponents = 0;
    UInt64 otherComponents     = 0;
    // Why the front end could not read a text (the bound from its tokens was taken), or
    // why the stage could not be weighed at all (then `failed`).
    std::string note;
    bool        failed = false;
};

// A stage whose expressions as written already pass `room` bytes of stack is not parsed: that
// depth is its weight.
StageWeighing weighStage(ShaderStage stage, const std::vector<std::string>& texts, UInt64 room = ~UInt64(0));

} // namespace OSG
