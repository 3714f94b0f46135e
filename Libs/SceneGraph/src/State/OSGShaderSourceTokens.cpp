#include "OSGShaderSourceTokens.h"

namespace OSG
{

using namespace ShaderSource;

Token ShaderSourceTokens::name(std::string_view text)
{
    auto it = names.find(text);
    if(it != names.end())
        return it->second;
    const Token token = FirstName + static_cast<Token>(nameTexts.size());
    nameTexts.push_back(text);
    names.emplace(text, token);
    return token;
}

std::string ShaderSourceTokens::text(Token t) const
{
    return std::string(nameTexts[t - FirstName]);
}

void ShaderSourceTokens::add(const std::string& source)
{
    // Line continuations join lines before everything else.
    std::string text;
    text.reserve(source.size());
    for(std::size_t i = 0; i < source.size(); ++i)
    {
        if(source[i] == '\\' && i + 1 < source.size() &&
           (source[i + 1] == '\n' || (source[i + 1] == '\r' && i + 2 < source.size() && source[i + 2] == '\n')))
        {
            i += source[i + 1] == '\r' ? 2 : 1;
            continue;
        }
        text += source[i];
    }
    texts.push_back(std::move(text));
    const std::string& s = texts.back();

    const std::size_t n         = s.size();
    std::size_t       i         = 0;
    bool              lineStart = true;
    // The macro a "#define" line defines; the tokens of other directives are skipped.
    Macro* macro       = nullptr;
    bool   inDirective = false;
    auto   isNameStart = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto   isNameChar  = [&](char c) { return isNameStart(c) || (c >= '0' && c <= '9'); };
    auto   emit        = [&](Token t) {
        if(macro != nullptr)
            macroTokens.push_back(t);
        else if(!inDirective)
            program.push_back(t);
    };
    auto endLine = [&] {
        if(macro != nullptr)
            macro->end = macroTokens.size();
        macro       = nullptr;
        inDirective = false;
        lineStart   = true;
    };
    while(i < n)
    {
        const char c = s[i];
        if(c == '\n')
        {
            endLine();
            ++i;
            continue;
        }
        if(c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
        {
            ++i;
            continue;
        }
        if(c == '/' && i + 1 < n && s[i + 1] == '/')
        {
            while(i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if(c == '/' && i + 1 < n && s[i + 1] == '*')
        {
            const std::size_t close = s.find("*/", i + 2);
            i                       = close == std::string::npos ? n : close + 2;
            continue;
        }
        if(c == '#' && lineStart)
        {
            lineStart   = false;
            inDirective = true;
            ++i;
            while(i < n && (s[i] == ' ' || s[i] == '\t'))
                ++i;
            std::size_t e = i;
            while(e < n && isNameChar(s[e]))
                ++e;
            if(std::string_view(s).substr(i, e - i) != "define")
                continue; // the rest of the line is skipped as a directive's
            i = e;
            while(i < n && (s[i] == ' ' || s[i] == '\t'))
                ++i;
            if(i >= n || !isNameStart(s[i]))
                continue;
            e = i;
            while(e < n && isNameChar(s[e]))
                ++e;
            macros.emplace_back();
            macro       = &macros.back();
            macro->name = name(std::string_view(s).substr(i, e - i));
            i           = e;
            if(i < n && s[i] == '(')
            {
                macro->functionLike = true;
                ++i;
                while(i < n && s[i] != ')' && s[i] != '\n')
                {
                    if(isNameStart(s[i]))
                    {
                        e = i;
                        while(e < n && isNameChar(s[e]))
                            ++e;
                        macro->params.push_back(name(std::string_view(s).substr(i, e - i)));
                        i = e;
                    }
                    else
                        ++i;
                }
                if(i < n && s[i] == ')')
                    ++i;
            }
            macro->begin = macro->end = macroTokens.size();
            continue;
        }
        lineStart = false;
        if(isNameStart(c))
        {
            std::size_t e = i;
            while(e < n && isNameChar(s[e]))
                ++e;
            emit(name(std::string_view(s).substr(i, e - i)));
            i = e;
            continue;
        }
        if((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9'))
        {
            // A number, exponent signs included, is one token.
            std::size_t e = i + 1;
            while(e < n && (isNameChar(s[e]) || s[e] == '.' ||
                            ((s[e] == '+' || s[e] == '-') && (s[e - 1] == 'e' || s[e - 1] == 'E'))))
                ++e;
            emit('0');
            i = e;
            continue;
        }
        if(c == '#' && i + 1 < n && s[i + 1] == '#')
        {
            emit(Paste);
            i += 2;
            continue;
        }
        const Token byte = static_cast<unsigned char>(c);
        emit(byte == TextEnd || byte == Paste ? Token('?') : byte);
        ++i;
    }
    endLine();
    program.push_back(TextEnd);
}

} // namespace OSG
