// What a text's macros can make the preprocessors do is bounded before anything expands them: the
// bound is never below what a conforming preprocessor (the front end's) really expands, whatever
// way the macros take (arguments, pasting, names a macro's expansion ends with, invocations left
// open), counts the driver's preprocessor's work as it does it (each use of a macro the whole
// chain again), stays near it for macros as programs use them, and is found in time linear in the
// text. A text whose macros would hold the driver's preprocessor for seconds is refused.
#include "OSGShaderCompilerRates.h"
#include "OSGShaderFrontEnd.h"
#include "OSGShaderMacroBound.h"
#include "OSGShaderSourceText.h"
#include "OSGShaderSourceWeight.h"
#include "ShaderMacroFuzz.h"

#include "ShaderTexts.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace OSG;
using namespace ShaderTexts;

namespace
{

MacroExpansionBound boundOf(const std::string& source)
{
    ShaderSource::Names names;
    ShaderSourceText    text(source, names);
    return boundMacroExpansion(text);
}

// The guards against a bound that expands what it bounds, or takes the square of the text, hold
// its processor time to many times what it took on a quiet machine, and Slowdown times that in a
// sanitized build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MACRO_BOUND_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MACRO_BOUND_SANITIZED 1
#endif
#endif
#ifdef MACRO_BOUND_SANITIZED
constexpr double Slowdown = 4;
#else
constexpr double Slowdown = 1;
#endif

// The bound of `source`, and in `seconds` the processor time it took.
MacroExpansionBound timedBoundOf(const std::string& source, double& seconds)
{
    const std::clock_t        start = std::clock();
    const MacroExpansionBound bound = boundOf(source);
    seconds                         = double(std::clock() - start) / CLOCKS_PER_SEC;
    return bound;
}

// The tokens of the program once the front end's preprocessor expanded it, counted as the bound
// counts them.
UInt64 expandedTokens(const std::string& source)
{
    std::string out, log;
    EXPECT_TRUE(preprocessShaderText(source, ShaderStage::Fragment, out, log)) << log;
    ShaderSource::Names names;
    ShaderSourceText    text(out, names);
    UInt64              tokens = 0;
    for(const ShaderSource::TextLine& line : text.lines)
    {
        if(line.kind == ShaderSource::Directive::None)
            tokens += line.end - line.begin;
    }
    return tokens;
}

StageNeed weighFragment(const std::string& text)
{
    return weighShaderStage(ShaderStageTexts{"fragment", ShaderStage::Fragment, {&text}});
}

// Macros M<k> = M<k-1>+M<k-1>, each defined as `define` writes the directive, lines ended by
// `end`: M<levels> is 2^levels terms.
std::string doubling(long levels, const std::string& define = "#define", const std::string& end = "\n")
{
    std::string text = define + " M0 a" + end;
    for(long i = 1; i <= levels; ++i)
        text += define + " M" + n(i) + " M" + n(i - 1) + "+M" + n(i - 1) + end;
    return text;
}

TEST(ShaderMacroBound, TheBoundIsNeverBelowWhatThePreprocessorExpands)
{
    const struct
    {
        const char* form;
        std::string program;
    } cases[] = {
        {"object-like macros in a chain", "#define A a+b\n#define B A*A\n#define C B-B\nfloat r = C;\n"},
        {"macros doubling", doubling(10) + "float r = M10;\n"},
        {"a function-like macro taking each argument its own times",
         "#define F(x, y, z) x*x*x+y+z*z\nfloat r = F(a+b, c, d-e);\n"},
        {"invocations nested in arguments", "#define F(x) (x+x)\nfloat r = F(F(F(F(a))));\n"},
        {"arguments expanded before they are put in", "#define A a+a+a\n#define F(x) x*x\nfloat r = F(A);\n"},
        {"a macro whose expansion names a function-like macro",
         "#define SAMPLE(t, uv) texture(t, uv*2.0+uv)\n#define TEX SAMPLE\nvec4 r = TEX(s, c);\n"},
        {"a macro that calls the macro its argument names",
         "#define F(x) x+x+x\n#define APPLY(m, y) m(y)\nfloat r = APPLY(F, APPLY(F, a));\n"},
        {"an identity macro handing on a name", "#define ID(x) x\n#define F(x) x+x\nfloat r = ID(F)(ID(F)(a));\n"},
        {"token pasting into a macro's name",
         "#define M1 a+a+a+a\n#define CAT(x, y) x##y\nfloat r = CAT(M, 1) + CAT(M, 1);\n"},
        {"pasting into a function-like macro's name",
         "#define F1(x) x*x*x\n#define CAT(x, y) x##y\nfloat r = CAT(F, 1)(a+b);\n"},
        {"an invocation opened in one macro and closed after it",
         "#define F(x) x+x+x+x\n#define OPEN F(a+\nfloat r = OPEN b);\n"},
        {"macros that expand into one another", "#define A B+B\n#define B A+A+c\nfloat r = A; float q = B;\n"},
        {"a macro naming itself", "#define f(x) f(x+1)\nfloat r = f(f(a));\n"},
        {"arguments across lines", "#define F(x, y) x+x+y\nfloat r = F(a+\nb,\nc);\n"},
        {"a number run into a macro's name (the front end expands it)", "#define M3 a+a+a\nfloat r = 2M3+1.5e+2M3;\n"},
        {"every definition of a name",
         "#ifdef FAST\n#define S(x) x\n#else\n#define S(x) (x*x*x+x*x+x)\n#endif\nfloat r = S(S(a));\n"},
    };
    for(const auto& c : cases)
    {
        const std::string         program  = "#version 130\n" + c.program;
        const UInt64              expanded = expandedTokens(program);
        const MacroExpansionBound bound    = boundOf(program);
        EXPECT_EQ(bound.unbounded, "") << c.form;
        EXPECT_GE(bound.tokens, expanded) << c.form;
        EXPECT_GE(bound.work, bound.tokens) << c.form;
        // Near what it is: the heaviest of several possible macros, or every definition, may
        // count where one is used.
        EXPECT_LE(bound.tokens, 8 * expanded + 64) << c.form;
    }
}

TEST(ShaderMacroBound, ExpansionsWithoutBoundAreToldBeforeAnythingExpands)
{
    // Each expands past a billion tokens, or makes a preprocessor copy as much, in text of at
    // most a few hundred kilobytes; the bound says so in a fraction of a second.
    const struct
    {
        const char* form;
        std::string program;
    } cases[] = {
        {"doubling macros, 32 levels", doubling(32) + "b = M32;\n"},
        {"a comment after #", doubling(32, "#/**/define") + "b = M32;\n"},
        {"a comment after define", doubling(32, "#define/**/") + "b = M32;\n"},
        {"# define with a space", doubling(32, "# define") + "b = M32;\n"},
        {"lone CR line ends", "// x\r" + doubling(32, "#define", "\r") + "b = M32;\r"},
        {"CRLF line ends", doubling(32, "#define", "\r\n") + "b = M32;\r\n"},
        {"LFCR line ends", doubling(32, "#define", "\n\r") + "b = M32;\n\r"},
        {"a macro continued by a backslash", "#define M0 \\\na\n" + doubling(32).substr(11) + "b = M32;\n"},
        {"in #if", doubling(32) + "#if M32 == 0\n#endif\n"},
        {"in #elif", doubling(32) + "#if 0\n#elif M32 == 0\n#endif\n"},
        {"in #line", doubling(32) + "#line M32\n"},
        {"a function-like macro nested 100,000 deep",
         "#define F(x) x\nb = " + repeat("F(", 100000) + "a" + std::string(100000, ')') + ";\n"},
        {"a comment hiding a parameter, 40 deep",
         "#define D(u /* ) (*/, v) v+v\nb = " + repeat("D(1, ", 40) + "a" + std::string(40, ')') + ";\n"},
        {"a function-like macro doubling through its argument, 40 deep",
         "#define F(x) x+x\nb = " + repeat("F(", 40) + "a" + std::string(40, ')') + ";\n"},
        {"pasting macros doubling", "#define CAT(x, y) x##y\n" + doubling(32) + "b = CAT(M, 32);\n"},
    };
    for(const auto& c : cases)
    {
        double                    cpu   = 0;
        const MacroExpansionBound bound = timedBoundOf(c.program, cpu);
        EXPECT_GE(std::max(bound.tokens, bound.work), UInt64(1) << 30) << c.form;
        // A guard against a weigher that expands: the bound takes at most 0.2 s of processor time
        // on a quiet machine.
        EXPECT_LT(cpu, 10.0 * Slowdown) << c.form;
    }
}

// `count` function-like macros F0(x) = x, F<k>(x) = F<k-1>(x).
std::string functionMacroChain(long count)
{
    std::string text = "#define F0(x) x\n";
    for(long k = 1; k < count; ++k)
        text += "#define F" + n(k) + "(x) F" + n(k - 1) + "(x)\n";
    return text;
}

// `count` object-like macros M0 = a, M<k> = M<k-1>.
std::string objectMacroChain(long count)
{
    std::string text = "#define M0 a\n";
    for(long k = 1; k < count; ++k)
        text += "#define M" + n(k) + " M" + n(k - 1) + "\n";
    return text;
}

TEST(ShaderMacroBound, EachUseOfAMacroCostsTheExpansionsItsChainTakes)
{
    // The driver's preprocessor expands a macro anew at each use, and an argument anew at each
    // place its parameter is put in; at each macro name it meets it reads its whole list of the
    // macros being expanded. A chain of 100 macros used 50 times is 5,000 names met and
    // 50 * 100 * 99 / 2 entries read.
    const UInt64 met = 50 * 100, entries = 50 * 100 * 99 / 2;
    const struct
    {
        const char* form;
        std::string program;
        UInt64      met, entries;
    } cases[] = {
        {"a chain of object-like macros", objectMacroChain(100) + "b = " + repeat("M99+", 49) + "M99;\n", met, entries},
        {"a chain of function-like macros", functionMacroChain(100) + "b = " + repeat("F99(a)+", 49) + "F99(a);\n", met,
         entries},
        {"a chain in #if lines", objectMacroChain(100) + repeat("#if M99 > 0\n#endif\n", 50), met, entries},
        {"a chain put in four times by each of 10 uses",
         objectMacroChain(100) + "#define G4(x) x+x+x+x\nb = " + repeat("G4(M99)+", 9) + "G4(M99);\n", 4 * 10 * 100,
         4 * 10 * 100 * 99 / 2},
        // A function-like macro's name without "(" is left as it is, and met again at each level
        // its argument is put in.
        {"names left as they are, through a chain of function-like macros",
         functionMacroChain(100) + "#define G(x) x\nb = F99(" + repeat("G ", 50) + ");\n", 50 * 100, 50 * 100 * 99 / 2},
    };
    for(const auto& c : cases)
    {
        const MacroExpansionBound bound = boundOf(c.program);
        EXPECT_GE(bound.expansions, c.met) << c.form;
        EXPECT_GE(bound.scans, c.entries) << c.form;
        // Near what it is: each level is counted once, not once for each level above it.
        EXPECT_LE(bound.expansions, 4 * c.met + 64) << c.form;
        EXPECT_LE(bound.scans, 4 * c.entries + 64) << c.form;
        EXPECT_LE(bound.work, 16 * (c.met + bound.written)) << c.form;
    }
}

TEST(ShaderMacroBound, AChainThatWouldHoldTheDriversPreprocessorForSecondsIsRefused)
{
    // Mesa's preprocessor took 3.5 s for 1,000 macros each naming the one before, the last used
    // 1,000 times, and more than 50 s for 3,000 used 3,000 times (a text of 76 KB): refused before
    // the driver sees them. The bound is counted from the text, in a fraction of a second.
    const struct
    {
        const char* form;
        std::string program;
        bool        refused;
    } cases[] = {
        {"3,000 macros used 3,000 times", macroChain(3000, 3000), true},
        {"2,000 macros used 2,000 times", macroChain(2000, 2000), true},
        {"1,000 macros used 1,000 times", macroChain(1000, 1000), true},
        {"800 macros used 900 times, near the limit", macroChain(800, 900), false},
        {"2 macros used 100,000 times", macroChain(2, 100000), false},
    };
    for(const auto& c : cases)
    {
        const double    seconds = preprocessorSeconds(boundOf(c.program));
        const StageNeed need    = weighFragment(c.program);
        if(c.refused)
            EXPECT_NE(need.refused.find("would hold the driver's preprocessor"), std::string::npos)
                << c.form << ": " << need.refused;
        else
            EXPECT_EQ(need.refused, "") << c.form;
        EXPECT_EQ(seconds > ShaderCompilerRates::PreprocessorSeconds, c.refused) << c.form << ": " << seconds << " s";
    }
    // The case near the limit is near it: a chain a little longer is refused.
    EXPECT_GT(preprocessorSeconds(boundOf(macroChain(800, 900))), 0.8 * ShaderCompilerRates::PreprocessorSeconds);
}

TEST(ShaderMacroBound, ATokenWeighsItsOwnLength)
{
    // A program of 80,000 tokens without macros that names a variable of 20,000 characters twice:
    // 80,400 tokens' worth, and accepted (it weighed as 16 million when every token weighed as the
    // longest one, and was refused for the memory of its expansion).
    const std::string         longName = longNameProgram();
    const MacroExpansionBound one      = boundOf(longName);
    EXPECT_GE(one.tokens, UInt64(80000 + 2 * 200));
    EXPECT_LE(one.tokens, UInt64(80000 + 2 * 200 + 64));
    EXPECT_EQ(weighFragment(longName).refused, "");
    // A name of 100,000 characters put 100,000 times by macros is 1,000 tokens' worth each time.
    std::string many = "#version 120\n#define N0 " + std::string(100000, 'y') + "\n";
    for(long i = 1; i <= 5; ++i)
        many += "#define N" + n(i) + repeat(" N" + n(i - 1), 10) + "\n";
    many += "void main() { gl_FragColor = vec4(1.0); }\nfloat N5;\n";
    EXPECT_GE(boundOf(many).tokens, UInt64(1000) * 100000);
    EXPECT_NE(weighFragment(many).refused.find("its macros can expand to"), std::string::npos);
}

TEST(ShaderMacroBound, NestingInArgumentsIsCounted)
{
    EXPECT_EQ(boundOf("#define F(x) x\nb = F(F(F(a)));\n").nesting, 3u);
    // Through bodies: each G<k> puts the one before into an argument.
    std::string chain = "#define G0(x) x\n";
    for(long k = 1; k <= 500; ++k)
        chain += "#define G" + n(k) + "(x) G0(G" + n(k - 1) + "(x))\n";
    chain += "b = G500(a);\n";
    EXPECT_GE(boundOf(chain).nesting, 500u);
    EXPECT_EQ(boundOf("b = a+a;\n").nesting, 0u);
}

TEST(ShaderMacroBound, TheBoundTakesTimeLinearInTheText)
{
    // A macro of 100,000 parameters, each used once, invoked twice with all of them (1.5 MB of
    // text): 10^10 steps for a bound that takes the square of it.
    const long  count = 100000;
    std::string params, args, body;
    for(long i = 0; i < count; ++i)
    {
        params += (i ? ", p" : "p") + n(i);
        args += (i ? ", a" : "a");
        body += (i ? "+p" : "p") + n(i);
    }
    const std::string wide = "#define F(" + params + ") " + body + "\nb = F(" + args + ");\nc = F(" + args + ");\n";
    // A macro's name handing on 4,096 names, and 100,000 uses of it.
    std::string names = "#define f g\n";
    for(long i = 0; i < 4096; ++i)
        names += "#define g" + n(i) + "(x) f(x)+x\n";
    names += repeat("b = f(a);\n", 100000);
    // Their bounds took at most 2.1 and 0.07 s of processor time, over five runs beside other
    // work (load 12).
    double                    wideSeconds = 0, namesSeconds = 0;
    const MacroExpansionBound wideBound = timedBoundOf(wide, wideSeconds);
    EXPECT_EQ(wideBound.unbounded, "");
    EXPECT_LT(wideSeconds, 20.0 * Slowdown);
    EXPECT_EQ(timedBoundOf(names, namesSeconds).unbounded, "");
    EXPECT_LT(namesSeconds, 20.0 * Slowdown);
    // Two expansions of 199,999 tokens, and "b = ;" and "c = ;".
    EXPECT_GE(wideBound.tokens, UInt64(2 * (2 * count - 1) + 6));
    EXPECT_LE(wideBound.tokens, UInt64(2 * (2 * count - 1) + 6 + 16));
}

TEST(ShaderMacroBound, TheFuzzingsCheckHoldsOnItsSeeds)
{
    // The fuzzer's seeds, twins of the hostile and the public forms above, each bounded as the
    // fuzzing checks a bound.
    std::size_t seeds = 0;
    for(const auto& entry : std::filesystem::directory_iterator(SHADER_MACRO_SEEDS_DIR))
    {
        std::ifstream     in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(shaderMacroFault(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "")
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 40u);
}

} // namespace
