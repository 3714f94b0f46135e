/*
 * Forwards uniform adds and updates to a separate variables container, so the chunk itself does no
 * lookup by name.
 */
#include "OSGShaderProgramVariableChunk.h"

namespace OSG
{

StateChunkClass ShaderProgramVariableChunk::_class("ShaderProgramVariables", 1, 11);

ShaderProgramVariableChunk::ShaderProgramVariableChunk() = default;

ShaderProgramVariableChunk::ShaderProgramVariableChunk(const ShaderProgramVariableChunk& source) : Inherited(source) {}

ShaderProgramVariableChunk::~ShaderProgramVariableChunk() = default;

bool ShaderProgramVariableChunk::addUniformVariable(const Char8* name, const ShaderVariable& value)
{
    return addUniformVariableTo(this, name, value);
}

bool ShaderProgramVariableChunk::updateUniformVariable(const Char8* name, const ShaderVariable& value)
{
    // Without a container there is nothing to update, so this returns false and creates none.
    return getVariables() != nullptr && getVariables()->updateUniformVariable(name, value);
}

} // namespace OSG
