// The texts of a shader stage as tokens, for weighing them (OSGShaderSourceWeight.h): comments
// and line continuations gone, directives other than "#define" skipped (every branch of a
// conditional stays), the bodies of macros apart from the program's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace ShaderSource
{

// A character (punctuation, a number as '0', anything else) below FirstName, or the name with
// id `token - FirstName`.
typedef std::uint32_t Token;
constexpr Token       TextEnd   = 0; // between the texts of a stage
constexpr Token       Paste     = 1; // "##"
constexpr Token       FirstName = 256;

inline bool isName(Token t)
{
    return t >= FirstName;
}

struct Macro
{
    Token              name         = 0;
    bool               functionLike = false;
    std::vector<Token> params;
    std::size_t        begin = 0, end = 0; // of its body in macroTokens
};

} // namespace ShaderSource

struct ShaderSourceTokens
{
    typedef ShaderSource::Token Token;

    // Appends the tokens of one text, then TextEnd.
    void add(const std::string& source);
    // The token of a name, and the name of a token.
    Token       name(std::string_view text);
    std::string text(Token t) const;

    std::vector<Token>               program;
    std::vector<Token>               macroTokens;
    std::vector<ShaderSource::Macro> macros;

  private:
    std::deque<std::string>                     texts;
    std::unordered_map<std::string_view, Token> names;
    std::vector<std::string_view>               nameTexts;
};

} // namespace OSG
