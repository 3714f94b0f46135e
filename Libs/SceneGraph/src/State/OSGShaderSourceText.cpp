#include "OSGShaderSourceText.h"

#include <algorithm>

namespace OSG
{

using namespace ShaderSource;

namespace
{

// Longer tokens count as this long: far more than any weighing allows.
constexpr std::size_t MostLength = std::size_t(1) << 31;

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where the number at s[i] ends: digits (or "0x" and hex digits), a point and digits, an exponent,
// and a suffix ("u", "f", "lf").
std::size_t numberEnd(const std::string& s, std::size_t i)
{
    const std::size_t n = s.size();
    if(s[i] == '0' && i + 2 < n && (s[i + 1] == 'x' || s[i + 1] == 'X') && isHexDigit(s[i + 2]))
    {
        i += 2;
        while(i < n && isHexDigit(s[i]))
            ++i;
    }
    else
    {
        while(i < n && isDigit(s[i]))
            ++i;
        if(i < n && s[i] == '.')
        {
            ++i;
            while(i < n && isDigit(s[i]))
                ++i;
        }
        if(i < n && (s[i] == 'e' || s[i] == 'E'))
        {
            std::size_t digits = i + 1;
            if(digits < n && (s[digits] == '+' || s[digits] == '-'))
                ++digits;
            if(digits < n && isDigit(s[digits]))
            {
                i = digits;
                while(i < n && isDigit(s[i]))
                    ++i;
            }
        }
    }
    if(i + 1 < n && (s[i] == 'l' || s[i] == 'L') && (s[i + 1] == 'f' || s[i + 1] == 'F'))
        i += 2;
    else if(i < n && (s[i] == 'u' || s[i] == 'U' || s[i] == 'f' || s[i] == 'F'))
        ++i;
    return i;
}

// The length of the line end at s[i] (CRLF and LFCR are one), 0 when there is none.
std::size_t lineEnd(const std::string& s, std::size_t i)
{
    if(i >= s.size() || (s[i] != '\n' && s[i] != '\r'))
        return 0;
    if(i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r') && s[i + 1] != s[i])
        return 2;
    return 1;
}

// Line ends as LF, a backslash before a line end joining the two lines, every comment one space.
std::string plainText(const std::string& source)
{
    std::string joined;
    joined.reserve(source.size());
    for(std::size_t i = 0; i < source.size();)
    {
        const std::size_t end = lineEnd(source, i);
        if(end != 0)
        {
            joined += '\n';
            i += end;
        }
        else if(source[i] == '\\' && lineEnd(source, i + 1) != 0)
            i += 1 + lineEnd(source, i + 1);
        else
            joined += source[i++];
    }
    std::string plain;
    plain.reserve(joined.size());
    for(std::size_t i = 0; i < joined.size();)
    {
        if(joined[i] == '/' && i + 1 < joined.size() && joined[i + 1] == '*')
        {
            const std::size_t close = joined.find("*/", i + 2);
            i                       = close == std::string::npos ? joined.size() : close + 2;
            plain += ' ';
        }
        else if(joined[i] == '/' && i + 1 < joined.size() && joined[i + 1] == '/')
        {
            const std::size_t close = joined.find('\n', i + 2);
            i                       = close == std::string::npos ? joined.size() : close;
            plain += ' ';
        }
        else
            plain += joined[i++];
    }
    return plain;
}

Directive directiveOf(std::string_view name)
{
    if(name == "define")
        return Directive::Define;
    if(name == "undef" || name == "ifdef" || name == "ifndef" || name == "else" || name == "endif")
        return Directive::Keep;
    return Directive::Expanded;
}

} // namespace

Token Names::intern(std::string_view text)
{
    auto it = _ids.find(std::string(text));
    if(it != _ids.end())
        return it->second;
    const Token token = FirstName + static_cast<Token>(_texts.size());
    _texts.emplace_back(text);
    _ids.emplace(_texts.back(), token);
    return token;
}

std::string Names::text(Token t) const
{
    return isName(t) && t - FirstName < _texts.size() ? _texts[t - FirstName] : std::string();
}

ShaderSourceText::ShaderSourceText(const std::string& source, Names& names) : plain(plainText(source))
{
    const std::string& s = plain;
    const std::size_t  n = s.size();
    std::size_t        i = 0;
    while(i < n)
    {
        // One line: its tokens, and what it is.
        TextLine line;
        line.begin        = tokens.size();
        bool   first      = true;
        bool   directive  = false;
        bool   named      = false; // a directive's name was read
        Macro* macro      = nullptr;
        bool   readParams = false; // in the parameters of a function-like macro
        bool   badMacro   = false;
        while(i < n && s[i] != '\n')
        {
            const char c = s[i];
            if(isBlank(c))
            {
                ++i;
                continue;
            }
            Token             t     = 0;
            const std::size_t start = i;
            if(isNameStart(c))
            {
                while(i < n && isNameChar(s[i]))
                    ++i;
                t = names.intern(std::string_view(s.data() + start, i - start));
            }
            else if(isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1])))
            {
                // A number as the front end reads it: what follows it ("2M3") is a token of its own,
                // which the front end expands where it is a macro (the driver does not: counted
                // all the same).
                i = numberEnd(s, i);
                t = Number;
            }
            else if(c == '#' && i + 1 < n && s[i + 1] == '#')
            {
                i += 2;
                t = Paste;
            }
            else
            {
                // Other characters stand for themselves; control characters (which no program
                // has) for one that means nothing here.
                ++i;
                t = static_cast<unsigned char>(c) < ' ' ? Token('?') : Token(static_cast<unsigned char>(c));
            }
            if(first)
            {
                first     = false;
                directive = t == '#';
                if(directive)
                {
                    line.begin = tokens.size();
                    continue;
                }
            }
            if(directive && !named)
            {
                named     = true;
                line.kind = isName(t) ? directiveOf(names.text(t)) : Directive::Expanded;
                if(line.kind == Directive::Define)
                {
                    // The macro's name: a function-like macro's "(" follows it with no space.
                    while(i < n && isBlank(s[i]))
                        ++i;
                    const std::size_t nameStart = i;
                    while(i < n && isNameChar(s[i]))
                        ++i;
                    if(i == nameStart || !isNameStart(s[nameStart]))
                    {
                        badMacro = true;
                        continue;
                    }
                    macros.emplace_back();
                    macro               = &macros.back();
                    macro->name         = names.intern(std::string_view(s.data() + nameStart, i - nameStart));
                    macro->functionLike = i < n && s[i] == '(';
                    if(macro->functionLike)
                    {
                        ++i;
                        readParams = true;
                    }
                    macro->begin = macro->end = tokens.size();
                }
                line.begin = tokens.size();
                continue;
            }
            if(readParams)
            {
                if(t == ')')
                {
                    readParams   = false;
                    macro->begin = tokens.size();
                }
                else if(isName(t))
                    macro->params.push_back(t);
                else if(t != ',')
                    badMacro = true;
                continue;
            }
            tokens.push_back(t);
            lengths.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(i - start, MostLength)));
        }
        if(i < n)
            ++i; // the line end
        line.end = tokens.size();
        if(macro != nullptr)
        {
            macro->end = tokens.size();
            // A macro whose parameters do not close, or hold something other than names, is
            // refused by the preprocessor: it is not defined.
            if(readParams || badMacro)
                macros.pop_back();
        }
        if(directive && !named)
            line.kind = Directive::Keep; // the empty directive
        if(!first)
            lines.push_back(line);
    }
}

} // namespace OSG
