// Told by shaders and program chunks: a change that needs a new link (shader text,
// defines, type, the shader lists, a simple chunk's sources), or that they go away.
// uploadShaderVariables sets uniforms on the draw env's active program. shaderFrameEnded ends a
// window's frame for the timing of its programs' draws (Window::frameExit); shaderWindowGone
// forgets a window's (its context went).
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class DrawEnv;
class ShaderProgram;
class ShaderProgramChunk;
class ShaderProgramVariables;
class Window;

OSG_SYSTEM_DLLMAPPING void shaderProgramGLChanged(const ShaderProgram* shader, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void shaderProgramGLDestroyed(const ShaderProgram* shader);
OSG_SYSTEM_DLLMAPPING void shaderChunkGLChanged(ShaderProgramChunk* chunk, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void shaderChunkGLDestroyed(ShaderProgramChunk* chunk);
OSG_SYSTEM_DLLMAPPING void uploadShaderVariables(const ShaderProgramVariables* variables, DrawEnv* env);
OSG_SYSTEM_DLLMAPPING void shaderFrameEnded(const Window* window);
OSG_SYSTEM_DLLMAPPING void shaderWindowGone(const Window* window);

} // namespace OSG
