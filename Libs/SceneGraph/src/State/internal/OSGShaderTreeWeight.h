// What the driver's compiler needs for a stage, weighed on the trees the GLSL front end built of
// its texts (each text one shader object, calling the functions of the others): the stack it can
// recurse to, the nodes it holds and what the stage's arrays hold.
//
// The driver inlines every call and grafts a value used once into its use, so one statement's
// tree grows with the values it takes from the statements, calls and iterations before it. Each
// node of a tree is weighed by the stack the driver was measured to take for a level of its form
// (OSGShaderDriverRates.h). A function is weighed once, as a function of the depths of its
// arguments and of the program's globals when it is called, so that every call costs what its
// arguments bring to it; a call resolves to the definition the front end chose for it (the
// overload its arguments select), and a call in a loop of calls, which the driver refuses before it
// inlines anything, is not inlined.
#pragma once

#include "OSGBaseTypes.h"

#include <vector>

class TIntermNode;

namespace OSG
{

struct ShaderTreeWeight
{
    // The driver's stack at the deepest point of the stage's trees, in bytes.
    UInt64 stackBytes = 0;
    // The nodes the driver holds over every function of the stage with its calls inlined (each
    // function is compiled so), and the stage's entry again when the program is linked.
    UInt64 nodes = 0;
    // The components the stage's arrays hold: those it writes (locals, globals, parameters,
    // constants), which the driver lowers, and the others (uniforms outside blocks).
    UInt64 temporaryComponents = 0;
    UInt64 otherComponents     = 0;
};

// Weighs the trees of one stage (a null tree is left out).
ShaderTreeWeight weighShaderTrees(const std::vector<TIntermNode*>& roots);

} // namespace OSG
