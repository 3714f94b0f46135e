/*
 * Holds one shader stage's source and uniforms, and passes its changes and destruction on to the
 * GL side. The create functions fix the stage type, readProgram replaces the source from a file,
 * and getCompileSource merges the defines into a copy, so the stored program text stays as it was
 * set.
 */
#include "OSGShaderProgram.h"

#include "OSGLog.h"
#include "OSGRegularFile.h"
#include "OSGShaderProgramChunkGL.h"
#include "OSGShaderProgramNames.h"

namespace OSG
{

ShaderProgram::ShaderProgram() = default;

ShaderProgram::ShaderProgram(const ShaderProgram& source) : Inherited(source) {}

ShaderProgram::~ShaderProgram()
{
    // Runs before the base destructor, so the inherited fields are still alive during this call.
    shaderProgramGLDestroyed(this);
}

ShaderProgramTransitPtr ShaderProgram::createShader(GLenum type)
{
    ShaderProgramTransitPtr shader = create();
    if(shader)
        shader->setShaderType(type);
    return shader;
}

ShaderProgramTransitPtr ShaderProgram::createVertexShader(bool)
{
    return createShader(GL_VERTEX_SHADER);
}

ShaderProgramTransitPtr ShaderProgram::createGeometryShader()
{
    return createShader(GL_GEOMETRY_SHADER);
}

ShaderProgramTransitPtr ShaderProgram::createFragmentShader()
{
    return createShader(GL_FRAGMENT_SHADER);
}

bool ShaderProgram::readSourceFile(const Char8* fileName, std::string& text, const Char8* who)
{
    std::string error;
    // A null name becomes an empty one, so read never receives a null pointer.
    if(!RegularFile::read(fileName != nullptr ? fileName : "", MaxSourceBytes, text, error))
    {
        SWARNING << who << ": the shader file is not read: " << error << "." << std::endl;
        return false;
    }
    return true;
}

bool ShaderProgram::readProgram(const Char8* fileName)
{
    std::string text;
    // On a failed read the previous program stays in place, because setProgram is not reached.
    if(!readSourceFile(fileName, text, "ShaderProgram::readProgram"))
        return false;
    setProgram(text);
    noteShaderFile(this, 0, fileName, text);
    return true;
}

std::string ShaderProgram::insertDefines(const std::string& source, const std::string& defines)
{
    if(defines.empty())
        return source;
    std::string block = defines;
    if(block.back() != '\n')
        block += '\n';

    // GLSL requires #version ahead of other directives, so the defines go after that line:
    // "#version 120\nvoid main(){}" has eol 12, and "#define A 1\n" lands at index 13, before
    // void.
    const std::string::size_type first = source.find_first_not_of(" \t\r\n");
    if(first != std::string::npos && source.compare(first, 8, "#version") == 0)
    {
        const std::string::size_type eol = source.find('\n', first);
        // A #version line without a newline needs one added, or the first define would join it.
        if(eol == std::string::npos)
            return source + "\n" + block;
        return source.substr(0, eol + 1) + block + source.substr(eol + 1);
    }
    return block + source;
}

std::string ShaderProgram::getCompileSource() const
{
    return insertDefines(getProgram(), getDefines());
}

bool ShaderProgram::addUniformVariable(const Char8* name, const ShaderVariable& value)
{
    ShaderProgramVariables* variables = editVariablesOf(this);
    return variables != nullptr && variables->addUniformVariable(name, value);
}

bool ShaderProgram::updateUniformVariable(const Char8* name, const ShaderVariable& value)
{
    // False also means that there is no variables container yet.
    ShaderProgramVariables* variables = getVariables();
    return variables != nullptr && variables->updateUniformVariable(name, value);
}

void ShaderProgram::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // The base class handles the change first, then the GL side gets the same field mask.
    Inherited::changed(whichField, origin, details);
    shaderProgramGLChanged(this, whichField);
}

} // namespace OSG
