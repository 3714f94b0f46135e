// Pieces of the shader programs the weighing tests write.
#pragma once

#include <algorithm>
#include <string>

namespace ShaderTexts
{

inline std::string repeat(const std::string& text, long times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for(long i = 0; i < times; ++i)
        out += text;
    return out;
}

inline std::string n(long i)
{
    return std::to_string(i);
}

// A fragment program of `count` macros M0, M1, ..., each naming the one before (M0 names the
// uniform "a"), whose main sums the last one `uses` times, fifty terms to a statement: the driver's
// preprocessor rescans the chain at each use.
inline std::string macroChain(long count, long uses)
{
    std::string text = "#version 120\nuniform float a;\n#define M0 a\n";
    for(long i = 1; i < count; ++i)
        text += "#define M" + n(i) + " M" + n(i - 1) + "\n";
    const std::string last = "M" + n(count - 1);
    text += "void main() {\nfloat r = 0.0;\n";
    for(long i = 0; i < uses; i += 50)
        text += "r += " + last + repeat("+" + last, std::min(50L, uses - i) - 1) + ";\n";
    return text + "gl_FragColor = vec4(0.0, r * 0.0 + 1.0, 0.0, 1.0);\n}\n";
}

// A fragment program without macros that names a variable of 20,000 characters twice among 10,000
// statements (80,000 tokens besides the name), green where it is drawn: what the preprocessors copy
// of it grows with its two long tokens, not with every token as long as they.
inline std::string longNameProgram()
{
    const std::string name(20000, 'g');
    return "#version 120\nuniform float u;\nvoid main() {\n  float " + name + " = 1.0;\n  float r = u;\n" +
           repeat("  r = r * 0.5 + 0.25;\n", 10000) + "  gl_FragColor = vec4(0.0, " + name +
           " + r * 0.0, 0.0, 1.0);\n}\n";
}

} // namespace ShaderTexts
