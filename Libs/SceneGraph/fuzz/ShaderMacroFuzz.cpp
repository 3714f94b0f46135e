// Fuzz entry over the macro bound: the input is read as a shader text (OSGShaderSourceText.h) and
// its macros bounded (OSGShaderMacroBound.h). The bound must come within a processor time linear
// in the input (a constant for the bound's own budget of steps, and so much per byte), hold
// together (the text read into consistent ranges, no more held than expanded, no fewer tokens
// handled than written or expanded, at least one name met for each use of a macro), and never be
// below what the front end's preprocessor really expands, which is run where the bound says it
// is small. The tests run the same check over the seeds (fuzz/shadermacros); the fuzzer aborts
// on a fault.
#include "ShaderMacroFuzz.h"

#include "OSGShaderFrontEnd.h"
#include "OSGShaderMacroBound.h"
#include "OSGShaderSourceText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_set>

namespace
{

using namespace OSG;
using namespace OSG::ShaderSource;

// The bound's own budget of steps (2^26, beyond a few a token) took it 1.2 s of processor time in
// the unoptimised fuzz build: 10 s, and 20 us a byte (its figures for a text take it about 2 us a
// byte there).
constexpr double FixedSeconds   = 10;
constexpr double SecondsPerByte = 20e-6;

// Where the bound is at most this, the front end's preprocessor expands the text here.
constexpr UInt64 SmallBound = UInt64(1) << 20;
// ... and where invocations nest no deeper than this (each level a recursion of it).
constexpr UInt64 ShallowNesting = 200;

// The tokens of the program's own lines (not of directives) of a preprocessed text. The front end
// writes a character it does not know (a control character) as "<bad token>": one token.
UInt64 programTokens(const std::string& preprocessed)
{
    const std::string bad = "<bad token>";
    std::string       text;
    for(std::size_t at = 0; at < preprocessed.size();)
    {
        const std::size_t next = std::min(preprocessed.find(bad, at), preprocessed.size());
        text.append(preprocessed, at, next - at);
        if(next < preprocessed.size())
            text += '?';
        at = next < preprocessed.size() ? next + bad.size() : next;
    }
    Names            names;
    ShaderSourceText read(text, names);
    UInt64           count = 0;
    for(const TextLine& line : read.lines)
    {
        if(line.kind == Directive::None)
            count += line.end - line.begin;
    }
    return count;
}

std::string faultOfReading(const ShaderSourceText& read)
{
    if(read.lengths.size() != read.tokens.size())
        return "a token without its length";
    std::size_t end = 0;
    for(const TextLine& line : read.lines)
    {
        if(line.begin > line.end || line.end > read.tokens.size() || line.end < end)
            return "a line outside the tokens";
        end = line.end;
    }
    for(const Macro& macro : read.macros)
    {
        if(macro.begin > macro.end || macro.end > read.tokens.size())
            return "a macro's body outside the tokens";
    }
    return "";
}

// Names of the text that have definitions, used where they expand (the program's lines and the
// directives that expand): each costs a preprocessor at least one name met.
UInt64 usesOfMacros(const ShaderSourceText& read)
{
    std::unordered_set<Token> defined;
    for(const Macro& macro : read.macros)
        defined.insert(macro.name);
    UInt64 uses = 0;
    for(const TextLine& line : read.lines)
    {
        if(line.kind != Directive::None && line.kind != Directive::Expanded)
            continue;
        for(std::size_t i = line.begin; i < line.end; ++i)
            uses += defined.count(read.tokens[i]);
    }
    return uses;
}

} // namespace

std::string shaderMacroFault(const std::uint8_t* data, std::size_t size)
{
    const std::string         text(reinterpret_cast<const char*>(data), size);
    const std::clock_t        start = std::clock();
    Names                     names;
    const ShaderSourceText    read(text, names);
    const MacroExpansionBound bound   = boundMacroExpansion(read);
    const double              seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if(seconds > FixedSeconds + SecondsPerByte * double(size))
        return "the bound took " + std::to_string(seconds) + " s of processor time";
    const std::string reading = faultOfReading(read);
    if(!reading.empty())
        return reading;
    if(!bound.unbounded.empty())
        return "";
    if(bound.held > bound.tokens)
        return "more tokens held than expanded";
    if(bound.work < bound.written || bound.work < bound.tokens)
        return "fewer tokens handled than written or expanded";
    if(bound.expansions < usesOfMacros(read))
        return "fewer names met than uses of macros";
    if(bound.work <= SmallBound && bound.expansions <= SmallBound && bound.nesting <= ShallowNesting)
    {
        std::string out, log;
        if(preprocessShaderText(text, ShaderStage::Fragment, out, log) && programTokens(out) > bound.tokens)
            return "the front end's preprocessor expanded " + std::to_string(programTokens(out)) +
                   " tokens, the bound says " + std::to_string(bound.tokens);
    }
    return "";
}

#ifdef SHADER_MACRO_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = shaderMacroFault(data, size);
    if(!fault.empty())
    {
        std::fprintf(stderr, "macro bound: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
#endif
