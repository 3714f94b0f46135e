// What a text's macros can make the preprocessors do, told before anything expands them: the
// tokens the text and its expanded directives ("#if", "#elif", "#line", ...) can expand to, the
// tokens a preprocessor reads, copies and rescans on the way, the macro names it meets and the
// entries it reads in its list of macros being expanded, and how deep invocations can nest
// within arguments (each level one recursion of the preprocessor). Tokens are counted by weight:
// a name or number counts as a token per ShaderCompilerRates::TokenCharacters characters, at least
// one, since what a preprocessor copies grows with it. Every definition of a name counts,
// whatever the conditionals around it, and each use of a macro weighs its heaviest definition;
// the bound follows expansion as the language defines it: arguments expanded before they are put
// in, the result rescanned with what follows it (so a macro's expansion may end in the name of a
// function-like macro that takes its arguments from after it), a macro not expanded within its
// own expansion; and as the driver's preprocessor (Mesa's) does it: a macro's whole chain again at
// each use, an argument expanded again at each place its parameter is put in. Where a name cannot
// be told from the text (a pasted token, a macro called through a parameter), the heaviest macro
// of the text stands for it.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

struct ShaderSourceText;

struct MacroExpansionBound
{
    UInt64 tokens = 0;
    UInt64 work   = 0;
    // Each macro name met while expanding (an expansion, or one left as it is) has the driver's
    // preprocessor read its whole list of the macros being expanded, which grows by one at each
    // level of expansion: a macro naming the one before, a thousand deep and used a thousand
    // times, is a million names met and half a billion entries read.
    UInt64 expansions = 0;
    UInt64 scans      = 0;
    UInt64 nesting    = 0;
    // The most tokens a preprocessor holds at once: the largest expansion of one macro in the
    // program, or of one expanded directive; and the tokens of the text as written.
    UInt64 held    = 0;
    UInt64 written = 0;
    // Set when the bound could not be found within the weigher's own budget of steps (macros
    // that expand into one another in a loop of thousands, say); the figures then saturate
    // (OSGSaturatedCount.h).
    std::string unbounded;
};

MacroExpansionBound boundMacroExpansion(const ShaderSourceText& text);

} // namespace OSG
