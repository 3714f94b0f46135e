// Told by shaders and program chunks: a change that needs a new link (shader text,
// defines, type, the shader lists, a simple chunk's sources), or that they go away.
// uploadShaderVariables sets uniforms on the draw env's active program.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class DrawEnv;
class ShaderProgram;
class ShaderProgramChunk;
class ShaderProgramVariables;

OSG_SYSTEM_DLLMAPPING void shaderProgramGLChanged(const ShaderProgram* shader, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void shaderProgramGLDestroyed(const ShaderProgram* shader);
OSG_SYSTEM_DLLMAPPING void shaderChunkGLChanged(ShaderProgramChunk* chunk, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void shaderChunkGLDestroyed(ShaderProgramChunk* chunk);
OSG_SYSTEM_DLLMAPPING void uploadShaderVariables(const ShaderProgramVariables* variables, DrawEnv* env);

} // namespace OSG
