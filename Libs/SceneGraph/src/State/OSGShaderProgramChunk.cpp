/*
 * Keeps a chunk's three shader lists and tells the GL side when they change or the chunk goes
 * away. Adding or removing a shader only edits a list; no GL call is made here. The program is
 * built from the lists at a later activation.
 */
#include "OSGShaderProgramChunk.h"

#include "OSGLog.h"
#include "OSGShaderProgramChunkGL.h"

namespace OSG
{

StateChunkClass ShaderProgramChunk::_class("ShaderProgram", 1, 10);

ShaderProgramChunk::ShaderProgramChunk() = default;

ShaderProgramChunk::ShaderProgramChunk(const ShaderProgramChunk& source) : Inherited(source) {}

ShaderProgramChunk::~ShaderProgramChunk()
{
    // The GL side keys its records by this chunk's address, so they must go before another chunk
    // can be created there.
    shaderChunkGLDestroyed(this);
}

bool ShaderProgramChunk::addShader(ShaderProgram* shader)
{
    if(shader == nullptr)
        return false;
    switch(shader->getShaderType())
    {
    case GL_VERTEX_SHADER:
        pushToVertexShader(shader);
        return true;
    case GL_GEOMETRY_SHADER:
        pushToGeometryShader(shader);
        return true;
    case GL_FRAGMENT_SHADER:
        pushToFragmentShader(shader);
        return true;
    default:
        // std::hex stays set on a stream, so std::dec restores it for later messages.
        SWARNING << "ShaderProgramChunk::addShader: the shader has no known type (0x" << std::hex
                 << shader->getShaderType() << std::dec << ")." << std::endl;
        return false;
    }
}

bool ShaderProgramChunk::addVertexShader(ShaderProgram* shader)
{
    if(shader == nullptr)
        return false;
    // The shader's own type is not checked: the list decides which stage it is compiled as.
    pushToVertexShader(shader);
    return true;
}

bool ShaderProgramChunk::addGeometryShader(ShaderProgram* shader)
{
    if(shader == nullptr)
        return false;
    pushToGeometryShader(shader);
    return true;
}

bool ShaderProgramChunk::addFragmentShader(ShaderProgram* shader)
{
    if(shader == nullptr)
        return false;
    pushToFragmentShader(shader);
    return true;
}

bool ShaderProgramChunk::subShader(ShaderProgram* shader)
{
    if(shader == nullptr)
        return false;
    // The first list holding the shader wins: one added to both the vertex and fragment lists
    // leaves only the vertex list, and a second call takes it from the other.
    if(_mfVertexShader.findIndex(shader) >= 0)
        removeObjFromVertexShader(shader);
    else if(_mfGeometryShader.findIndex(shader) >= 0)
        removeObjFromGeometryShader(shader);
    else if(_mfFragmentShader.findIndex(shader) >= 0)
        removeObjFromFragmentShader(shader);
    else
        return false;
    return true;
}

void ShaderProgramChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
    // A change to a shader list drops what was known of the program and marks a registered GL
    // object for rebuilding.
    shaderChunkGLChanged(this, whichField);
}

} // namespace OSG
