// What a text's macros can make the preprocessors do is bounded before anything expands them: the
// bound is never below what a conforming preprocessor (the front end's) really expands, whatever
// way the macros take (arguments, pasting, names a macro's expansion ends with, invocations left
// open), stays near it for macros as programs use them, and is found in time linear in the text.
#include "OSGShaderFrontEnd.h"
#include "OSGShaderMacroBound.h"
#include "OSGShaderSourceText.h"

#include "ShaderTexts.h"

#include <gtest/gtest.h>

#include <ctime>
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
        const std::clock_t        start = std::clock();
        const MacroExpansionBound bound = boundOf(c.program);
        const double              cpu   = double(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_GE(std::max(bound.tokens, bound.work), UInt64(1) << 30) << c.form;
        // A guard against a weigher that expands: the bound takes milliseconds.
        EXPECT_LT(cpu, 10.0) << c.form;
    }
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
    // A macro of 300,000 parameters, each used once, invoked with all of them (a few MB of text).
    std::string params, args;
    for(long i = 0; i < 300000; ++i)
    {
        params += (i ? ", p" : "p") + n(i);
        args += (i ? ", a" : "a");
    }
    std::string body;
    for(long i = 0; i < 300000; ++i)
        body += (i ? "+p" : "p") + n(i);
    const std::string wide = "#define F(" + params + ") " + body + "\nb = F(" + args + ");\nc = F(" + args + ");\n";
    // A macro's name handing on 4,096 names, and 100,000 uses of it.
    std::string names = "#define f g\n";
    for(long i = 0; i < 4096; ++i)
        names += "#define g" + n(i) + "(x) f(x)+x\n";
    names += repeat("b = f(a);\n", 100000);
    for(const std::string* text : {&wide, static_cast<const std::string*>(&names)})
    {
        const std::clock_t        start = std::clock();
        const MacroExpansionBound bound = boundOf(*text);
        EXPECT_EQ(bound.unbounded, "");
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 10.0);
    }
    // Two expansions of 599,999 tokens, and "b = ;" and "c = ;".
    EXPECT_GE(boundOf(wide).tokens, UInt64(2 * (2 * 300000 - 1) + 6));
    EXPECT_LE(boundOf(wide).tokens, UInt64(2 * (2 * 300000 - 1) + 6 + 16));
}

} // namespace
