/*
 * Splits shader source text into names, numbers and punctuation in one left-to-right pass, and
 * tells control-flow words from other names. White space and preprocessor lines yield no token.
 * Keywords come out as ordinary names, so a caller has to ask isKeyword about them.
 */
#include "OSGShaderTokens.h"

#include <unordered_set>

namespace OSG
{

namespace ShaderTokens
{

namespace
{

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// The tokens are views into s, so the string must outlive them and stay unmodified.
std::vector<Tok> tokensOf(const std::string& s)
{
    static const char* const threes[] = {"<<=", ">>="};
    static const char* const twos[]   = {"++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                                         "^^", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
    std::vector<Tok>         tokens;
    const std::size_t        n         = s.size();
    bool                     lineStart = true;
    for(std::size_t i = 0; i < n;)
    {
        const char c = s[i];
        if(c == '\n')
        {
            lineStart = true;
            ++i;
            continue;
        }
        if(c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f')
        {
            ++i;
            continue;
        }
        if(c == '#' && lineStart)
        {
            while(i < n && s[i] != '\n')
                ++i;
            continue;
        }
        // Blanks do not reach this line, so an indented # still opens a directive, while one after
        // a token becomes punctuation.
        lineStart               = false;
        const std::size_t start = i;
        if(isWordChar(c) || (c == '.' && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9'))
        {
            const bool number = (c >= '0' && c <= '9') || c == '.';
            // A sign continues a number only right after e or E: "1e-3+x" gives 1e-3, + and x.
            while(i < n &&
                  (isWordChar(s[i]) ||
                   (number && (s[i] == '.' || ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))))
                ++i;
            tokens.push_back(Tok{number ? Kind::Number : Kind::Name, std::string_view(s.data() + start, i - start)});
            continue;
        }
        std::size_t length = 1;
        // Longest match first, or "<<=" would split into "<<" and "="; near the end compare sees a
        // shorter piece, which cannot match.
        for(const char* op : threes)
        {
            if(s.compare(i, 3, op) == 0)
                length = 3;
        }
        if(length == 1)
        {
            for(const char* op : twos)
            {
                if(s.compare(i, 2, op) == 0)
                    length = 2;
            }
        }
        tokens.push_back(Tok{Kind::Punct, std::string_view(s.data() + i, length)});
        i += length;
    }
    return tokens;
}

bool isKeyword(std::string_view name)
{
    static const std::unordered_set<std::string_view> words = {
        "if", "for", "while", "do", "switch", "return", "else", "case", "default", "break", "continue", "discard"};
    return words.count(name) != 0;
}

} // namespace ShaderTokens

} // namespace OSG
