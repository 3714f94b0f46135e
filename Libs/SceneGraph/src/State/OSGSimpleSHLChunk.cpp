/*
 * Loads shader source files into the chunk's program fields and edits its uniform variables. A
 * read fetches the text, stores it in the field for its stage, then passes the file name and text
 * to noteShaderFile with the matching GL stage.
 */
#include "OSGSimpleSHLChunk.h"

#include "OSGGL.h"
#include "OSGShaderProgramNames.h"

namespace OSG
{

SimpleSHLChunk::SimpleSHLChunk() = default;

SimpleSHLChunk::SimpleSHLChunk(const SimpleSHLChunk& source) : Inherited(source) {}

SimpleSHLChunk::~SimpleSHLChunk() = default;

bool SimpleSHLChunk::readVertexProgram(const Char8* fileName)
{
    std::string text;
    // On failure the method leaves before the setter, so the previous vertex program stays in
    // place.
    if(!ShaderProgram::readSourceFile(fileName, text, "SimpleSHLChunk::readVertexProgram"))
        return false;
    setVertexProgram(text);
    noteShaderFile(this, GL_VERTEX_SHADER, fileName, text);
    return true;
}

bool SimpleSHLChunk::readGeometryProgram(const Char8* fileName)
{
    std::string text;
    if(!ShaderProgram::readSourceFile(fileName, text, "SimpleSHLChunk::readGeometryProgram"))
        return false;
    setGeometryProgram(text);
    noteShaderFile(this, GL_GEOMETRY_SHADER, fileName, text);
    return true;
}

bool SimpleSHLChunk::readFragmentProgram(const Char8* fileName)
{
    std::string text;
    if(!ShaderProgram::readSourceFile(fileName, text, "SimpleSHLChunk::readFragmentProgram"))
        return false;
    setFragmentProgram(text);
    noteShaderFile(this, GL_FRAGMENT_SHADER, fileName, text);
    return true;
}

bool SimpleSHLChunk::addUniformVariable(const Char8* name, const ShaderVariable& value)
{
    return addUniformVariableTo(this, name, value);
}

bool SimpleSHLChunk::updateUniformVariable(const Char8* name, const ShaderVariable& value)
{
    // A chunk without a variables object gives false here; nothing is created for an update.
    return getVariables() != nullptr && getVariables()->updateUniformVariable(name, value);
}

bool SimpleSHLChunk::subUniformVariable(const Char8* name)
{
    // The null test must come first, as the call goes through the pointer. Both location fields
    // are passed for editing along with the removal.
    return getVariables() != nullptr &&
           getVariables()->subUniformVariable(name, editMFVariableLocations(), editMFProceduralVariableLocations());
}

} // namespace OSG
