// What a text's macros can make the preprocessors do, told before anything expands them: the
// tokens the text and its expanded directives ("#if", "#elif", "#line", ...) can expand to, the
// tokens a preprocessor reads, copies and rescans on the way, and how deep invocations can nest
// within arguments (each level one recursion of the preprocessor). Every definition of a name
// counts, whatever the conditionals around it, and each use of a macro weighs its heaviest
// definition; the bound follows expansion as the language defines it: arguments expanded before
// they are put in, the result rescanned with what follows it (so a macro's expansion may end in
// the name of a function-like macro that takes its arguments from after it), a macro not expanded
// within its own expansion. Where a name cannot be told from the text (a pasted token, a macro
// called through a parameter), the heaviest macro of the text stands for it.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

struct ShaderSourceText;

struct MacroExpansionBound
{
    UInt64 tokens  = 0;
    UInt64 work    = 0;
    UInt64 nesting = 0;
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
