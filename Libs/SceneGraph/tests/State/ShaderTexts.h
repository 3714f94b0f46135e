// Pieces of the shader programs the weighing tests write.
#pragma once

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

} // namespace ShaderTexts
