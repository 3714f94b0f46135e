// The GLSL front end (glslang): reads one text of a shader stage as a conforming compiler does,
// preprocessor and all, into its tree, with every name resolved by scope and every call resolved
// to the overload its arguments select. Its work recurses as deep as the program nests: callers
// run it on a stack sized for the text (OSGOwnStack.h).
#pragma once

#include <memory>
#include <string>

class TIntermNode;

namespace OSG
{

enum class ShaderStage
{
    Vertex,
    Geometry,
    Fragment
};

class ShaderFrontEndText
{
  public:
    ShaderFrontEndText(const std::string& text, ShaderStage stage);
    ~ShaderFrontEndText();

    ShaderFrontEndText(const ShaderFrontEndText&)            = delete;
    ShaderFrontEndText& operator=(const ShaderFrontEndText&) = delete;

    // Whether the text was read without an error; its tree then (null otherwise).
    bool         parsed() const;
    TIntermNode* tree() const;
    // What the front end said of it.
    std::string log() const;

  private:
    struct Data;
    std::unique_ptr<Data> _d;
};

// The text once preprocessed, as the front end's preprocessor gives it (as far as it got); false,
// with what the front end said in `log`, when the preprocessor refused something.
bool preprocessShaderText(const std::string& text, ShaderStage stage, std::string& out, std::string& log);

// The "#version" line a text starts with (after blanks and line ends only, as the front end finds
// it), empty for none.
std::string shaderVersionLine(const std::string& text);

// Makes the front end's tables of built-in functions for `stage` and the version of a text that
// starts with `versionLine` (1.10 for none), as a first reading of such a text would: they are
// made once a process for each version, profile and stage, and take longer than reading a
// program of some thousand lines.
void prepareShaderFrontEnd(const std::string& versionLine, ShaderStage stage);

} // namespace OSG
