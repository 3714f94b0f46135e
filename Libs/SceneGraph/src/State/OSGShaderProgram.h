// One shader of a program (vertex, geometry or fragment): its source text, the defines
// put in front of it when it is compiled, and its uniform variables. Compiling is the
// renderer's; getCompileSource gives it the text.
#pragma once

#include "OSGGL.h"
#include "OSGShaderProgramBase.h"
#include "OSGShaderProgramVariables.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShaderProgram : public ShaderProgramBase
{
  public:
    typedef ShaderProgramBase Inherited;

    // New shaders of each kind. The renderer binds the legacy vertex attributes for
    // every program, so `usesDefaultAttribs` asks for nothing more.
    static ShaderProgramTransitPtr createVertexShader(bool usesDefaultAttribs = false);
    static ShaderProgramTransitPtr createGeometryShader();
    static ShaderProgramTransitPtr createFragmentShader();

    // Takes the file's text as the source. An unreadable file logs a warning naming it,
    // returns false and leaves the source as it was.
    bool readProgram(const Char8* fileName);

    // The text to compile: the defines inserted after a leading "#version" line, or in
    // front of the source when it has none.
    std::string getCompileSource() const;

    // The shader's own uniforms (the variables container is made on the first add).
    bool addUniformVariable(const Char8* name, const ShaderVariable& value);
    bool updateUniformVariable(const Char8* name, const ShaderVariable& value);

    // The most bytes a shader source file may have.
    static constexpr UInt64 MaxSourceBytes = UInt64(16) << 20;

    // Reads a whole text file; false, with a warning naming `who`, the file and the
    // reason, when it cannot be read or is no regular file of at most MaxSourceBytes.
    static bool readSourceFile(const Char8* fileName, std::string& text, const Char8* who);
    // `source` with `defines` put after its leading "#version" line, else in front.
    static std::string insertDefines(const std::string& source, const std::string& defines);

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class ShaderProgramBase;

    ShaderProgram();
    ShaderProgram(const ShaderProgram& source);
    ~ShaderProgram() override;

  private:
    static ShaderProgramTransitPtr createShader(GLenum type);
};

} // namespace OSG
