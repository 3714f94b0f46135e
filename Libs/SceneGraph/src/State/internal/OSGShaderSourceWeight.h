// What the driver's compiler can need for a program, told from its source texts before any of
// them reaches the driver, and the stack the program is compiled on (OSGOwnStack.h). Each stage
// goes its way from the texts to the driver:
// 1. its texts are read as the GLSL preprocessor reads them, and what their macros can make the
//    preprocessors (the front end's and the driver's) expand, copy and hold, and how long the
//    driver's preprocessor can take, is bounded without expanding anything (OSGShaderMacroBound.h);
// 2. the GLSL front end reads the texts in a helper process (OSGShaderWeighProcess.h) and the
//    stage is weighed on its trees (OSGShaderStageWeigher.h): the stack the driver recurses to and
//    the nodes it holds once it has inlined every call;
// 3. a stage whose macros, stack or nodes pass the room the machine gives a compile is refused,
//    with a warning naming the stage and why, and the program draws with fixed function, as a
//    program that does not compile does.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderFrontEnd.h"

#include <cstddef>
#include <string>
#include <vector>

namespace OSG
{

// The stack every compile runs on, whatever its program: the driver's own work outside the
// trees weighed, with room.
constexpr std::size_t CompilerStackBytes = std::size_t(256) << 20;

// The most the weighed part of the compiler's stack may take: the whole stack may be an eighth of
// the memory the process can count on (Util::machineMemoryBytes), at most 1 GiB and at least
// 512 MiB, so the weighed part 256 to 768 MiB.
std::size_t compilerStackRoom();

// The most memory one compile may take (the preprocessors' expansions, the front end's trees in
// the helper, the driver's inlined functions and what the program's arrays hold): a quarter of the
// memory the process can count on.
UInt64 compilerMemoryRoom();

// The most processor time the driver may be weighed to take lowering what a stage's arrays hold
// (OSGShaderDriverRates.h): at the program's first draw it turns every array indexed by a value
// it cannot tell into code over all its elements, 2.4 ms and 34 KiB a component of a local array
// (weighed twice that), and on any machine of 2 GiB or more that time passes half a minute (some
// 6,300 components) before the memory passes the room. Half a minute is about what the driver
// takes for the largest programs the stack room accepts, and three times the weight of the
// largest arrays public programs hold (lygia's 2,079 components: 9.8 s).
constexpr double DeclaredSeconds = 30;

struct MacroExpansionBound;

// The tokens a preprocessor handles beyond reading the texts once, the processor time the driver's
// preprocessor can take on them (a stage past ShaderCompilerRates::PreprocessorSeconds is
// refused), and the time the weighing helper is given to read them (OSGShaderCompilerRates.h).
UInt64 handledTokens(const MacroExpansionBound& bound);
double preprocessorSeconds(const MacroExpansionBound& bound);
double frontEndSeconds(const MacroExpansionBound& bound);

// One stage of a program: its name ("vertex", "fragment"), kind and the texts linked into it.
struct ShaderStageTexts
{
    const char*                     name;
    ShaderStage                     stage;
    std::vector<const std::string*> texts;
};

// What one stage needs of the driver, or why it is refused.
struct StageNeed
{
    UInt64 stackBytes = 0; // beyond CompilerStackBytes
    UInt64 nodes      = 0;
    // The components its arrays hold: in variables it writes, in the others (ShaderTreeWeight).
    UInt64      temporaryComponents = 0;
    UInt64      otherComponents     = 0;
    std::string refused;
};

StageNeed weighShaderStage(const ShaderStageTexts& stage);

// The stack to compile and link a program on; 0, with a warning naming `program`, the stage and
// why, when a stage is refused.
std::size_t compilerStackFor(const std::string& program, const std::vector<ShaderStageTexts>& stages);

} // namespace OSG
