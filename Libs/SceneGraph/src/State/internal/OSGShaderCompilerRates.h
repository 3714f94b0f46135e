// What a compile was measured to take per token of its expansion and per node it holds: the
// preprocessors (the driver's and the front end's) and the front end, read from the pages of the
// stack they ran on and from their peak memory, and the driver's compiler (Mesa 22.3, llvmpipe)
// for the nodes of its inlined functions (bench/shaderweight). The driver's rates per form of a
// program are in OSGShaderDriverRates.h. The figures are the measured ones doubled, for other
// builds and versions: the weight of a program lies within twice what this driver needs.
#pragma once

#include <cstdint>

namespace OSG
{

namespace ShaderCompilerRates
{

// Iterations of a loop whose values one tree may take: the driver unrolls loops only after its
// trees are flat (a body of a 200-statement chain took the stack of one body at 1 to 100
// iterations).
constexpr std::uint64_t UnrolledIterations = 1;

// The driver's memory per node of a function with its calls inlined.
constexpr std::uint64_t NodeBytes = 2 * 820;

// The preprocessors' memory per token they read, copy or rescan, and per token of the expansion
// they hold (the driver's holds an "#if" line's whole expansion).
constexpr std::uint64_t PreprocessorWorkBytes  = 2 * 104;
constexpr std::uint64_t PreprocessorTokenBytes = 2 * 320;
// The memory rates per token hold for names and numbers of up to this many characters: a text
// with a longer one weighs each token as that one's runs of this many (a token copied costs about
// its characters more than the rate measured on short ones).
constexpr std::uint64_t TokenCharacters = 100;
// Their stack per level of invocations nested in arguments (the front end's recursion).
constexpr std::uint64_t MacroNesting = 2 * 1456;

// The front end: its memory per token of the expansion (its tree), its stack (a base, and per
// token, for trees as deep as the program is long), and its speed.
constexpr std::uint64_t FrontEndTokenBytes      = 2 * 440;
constexpr std::uint64_t FrontEndStackBytes      = std::uint64_t(64) << 20;
constexpr std::uint64_t FrontEndStackPerToken   = 2 * 224;
constexpr double        FrontEndSeconds         = 10;
constexpr double        FrontEndTokensPerSecond = 250000;

} // namespace ShaderCompilerRates

} // namespace OSG
