// One text of a shader stage as the GLSL preprocessor reads it, before any macro is expanded:
// lines ended by LF, CR, CRLF or LFCR, a backslash before a line end joining two lines, every
// comment one space (in directives too, where a block comment may join lines), then tokens, and
// the macros the text defines. The same reading is handed on as plain text (`plain`), so that the
// front end that parses the program reads what was weighed, whatever its own rules for those
// forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace ShaderSource
{

// A punctuation character below 256, one of the codes below, or a name (`FirstName` and up).
// Numbers are one token each; every other character is a token of its own, so that an operator of
// two or three characters counts as two or three tokens: the counts bound what they stand for.
typedef std::uint32_t Token;
constexpr Token       Number    = 1;
constexpr Token       Paste     = 2; // "##"
constexpr Token       FirstName = 256;

inline bool isName(Token t)
{
    return t >= FirstName;
}

// The names of a text, each a token of its own (a text's macros never reach into another's: each
// shader object is preprocessed alone).
class Names
{
  public:
    Token       intern(std::string_view text);
    std::string text(Token t) const;

  private:
    std::unordered_map<std::string, Token> _ids;
    std::vector<std::string>               _texts;
};

// What a directive line is.
enum class Directive : std::uint8_t
{
    None,     // a line of the program
    Define,   // "#define": not expanded; its macro is in `macros`
    Keep,     // "#undef", "#ifdef", "#ifndef", "#else", "#endif" and the empty directive: not expanded
    Expanded, // "#if", "#elif", "#line" and every other directive: counted as expanded
};

struct TextLine
{
    std::size_t begin = 0, end = 0; // of its tokens (for a directive: after its name)
    Directive   kind = Directive::None;
};

struct Macro
{
    Token              name         = 0;
    bool               functionLike = false;
    std::vector<Token> params;
    std::size_t        begin = 0, end = 0; // of its body in the tokens
};

} // namespace ShaderSource

struct ShaderSourceText
{
    // Reads `source`, interning names in `names`.
    ShaderSourceText(const std::string& source, ShaderSource::Names& names);

    std::string                      plain;
    std::vector<ShaderSource::Token> tokens;
    // The characters of each token: a name or number is one token above, whatever its length.
    std::vector<std::uint32_t>          lengths;
    std::vector<ShaderSource::TextLine> lines;
    std::vector<ShaderSource::Macro>    macros;
};

} // namespace OSG
