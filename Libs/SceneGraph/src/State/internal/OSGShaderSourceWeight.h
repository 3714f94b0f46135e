// How deep the driver's compiler can recurse on a shader, told from the source texts alone,
// before any of them reaches the driver. Mesa's compiler recurses once per level of an
// expression tree, and its trees grow past what one expression shows: a chain of statements
// each taking the one before becomes one tree, every call of a function is inlined, and macros
// expand before all of it (a program of a few lines can double a term twenty times). The weight
// counts the tokens the compiler can see once macros are expanded and functions inlined, which
// no tree it builds can be deeper than.
#pragma once

#include "OSGBaseTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace OSG
{

struct ShaderSourceWeight
{
    // Tokens after expansion and inlining in the heaviest function (with what lies outside any
    // function, which the linker moves into main); saturates far above any stack.
    UInt64 tokens = 0;
    // Empty when `tokens` bounds the texts; else why no count can (token pasting, a loop of names
    // with too many definitions, a function the compiler would see under another name).
    std::string unweighable;
};

// The weight of one stage of a program, given by the texts linked into it (their functions call
// one another across texts). Ignores conditional compilation: every branch counts, and every
// definition of a macro counts as the heaviest one.
ShaderSourceWeight weighShaderStage(const std::vector<const std::string*>& texts);

// The stack of the driver's compiler. Mesa's (llvmpipe) takes per level of an expression tree
// 0.4 to 1.4 KiB: 432 B per term of "a+a+...+a" (600,000 terms took 247 MiB, 650,000 overran
// 256 MiB), 705 B per "+c*d", 1.4 KiB per statement of a chain "float b1 = b0*u+w;" or per nested
// or chained call; per token at most 0.7 KiB ("!!...!b"; "a-a-...-a" 353 B). Nesting that only
// the parser holds (parentheses, unary operators, calls within calls) stops at some 10,000
// levels, 14 MiB at most: CompilerStackBytes covers that with room, and every weighted token
// gets CompilerStackBytesPerToken more. Memory is taken only as deep as a compile goes.
constexpr std::size_t CompilerStackBytes         = std::size_t(256) << 20;
constexpr std::size_t CompilerStackBytesPerToken = 1024;

// The most the weighted part of the stack may take: an eighth of the memory the process can
// count on (Util::machineMemoryBytes), at most 1 GiB and at least 256 MiB.
std::size_t compilerStackRoom();

// The stack to compile a program whose heaviest stage weighs `tokens`: CompilerStackBytes plus
// CompilerStackBytesPerToken per token; 0 when the weighted part would pass compilerStackRoom().
std::size_t compilerStackBytes(UInt64 tokens);

// One stage of a program: its name ("vertex", "fragment") and the texts linked into it.
struct ShaderStageTexts
{
    const char*                     name;
    std::vector<const std::string*> texts;
};

// The stack to compile and link a program on; 0, with a warning naming `program`, the stage and
// why, when a stage cannot be weighed or weighs more than the room.
std::size_t compilerStackFor(const std::string& program, const std::vector<ShaderStageTexts>& stages);

} // namespace OSG
