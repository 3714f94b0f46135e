// The tokens of a preprocessed GLSL text, as the token weigher (OSGShaderTokenWeight.h) and the
// reading of its declarations (OSGShaderTokenDeclarations.h) take them: names, numbers and
// punctuation, each a view into the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace OSG
{

namespace ShaderTokens
{

enum class Kind
{
    Name,
    Number,
    Punct
};

struct Tok
{
    Kind             kind;
    std::string_view text;
};

// The tokens of preprocessed text; directives left in it (#version, #extension, #pragma) are
// skipped.
std::vector<Tok> tokensOf(const std::string& s);

// The words that start a statement of control flow.
bool isKeyword(std::string_view name);

} // namespace ShaderTokens

} // namespace OSG
