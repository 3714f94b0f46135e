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
// The memory rates per token hold for names and numbers of up to this many characters: a longer
// one weighs as a token per run of this many (a token copied costs about its characters more than
// the rate measured on short ones).
constexpr std::uint64_t TokenCharacters = 100;
// Their stack per level of invocations nested in arguments (the front end's recursion).
constexpr std::uint64_t MacroNesting = 2 * 1456;
// The driver's preprocessor's processor time (bench/shaderweight/times.py): per token it
// handles beyond reading the text once (copies, rescans, what it evaluates in "#if"), per macro
// name it meets expanding (mostly an expansion: the replacement copied and spliced in), and per
// entry it reads in its list of the macros being expanded (the whole list at each name met, as
// long as the expansion is deep); and the most a text may hold it for. A chain of a thousand
// macros used a thousand times took it 3.5 s and weighs 7.2 s.
constexpr double PreprocessorTokenSeconds     = 2 * 0.55e-6;
constexpr double PreprocessorExpansionSeconds = 2 * 0.85e-6;
constexpr double PreprocessorScanSeconds      = 2 * 5.5e-9;
constexpr double PreprocessorSeconds          = 5;

// The front end: its memory per token of the expansion (its tree), its stack (a base, and per
// token, for trees as deep as the program is long), and its processor time (bench/shaderweight/
// times.py): a base, and per token the preprocessors handle and macro name they meet. The
// helper's front end and weigher took at most 1.9 us per token (200,000 statements; a sum of
// 600,000 terms 3.3 s, 1.4 us); the rate is four times that, for a machine twice as slow and the
// time a busy one adds (the sum took 9.5 to 17.8 s beside other heavy work): the sum is given
// 28 s.
constexpr std::uint64_t FrontEndTokenBytes      = 2 * 440;
constexpr std::uint64_t FrontEndStackBytes      = std::uint64_t(64) << 20;
constexpr std::uint64_t FrontEndStackPerToken   = 2 * 224;
constexpr double        FrontEndSeconds         = 10;
constexpr double        FrontEndTokensPerSecond = 1 / (4 * 1.9e-6);

} // namespace ShaderCompilerRates

} // namespace OSG
