// Told by shaders and program chunks: a change that needs a new link (shader text,
// defines, type, the shader lists, a simple chunk's sources), or that they go away.
// uploadShaderVariables sets uniforms on the draw env's active program. shaderFrameEnded ends a
// window's frame for the timing of its programs' draws (Window::frameExit); shaderWindowGone
// forgets a window's (its context went). A geometry's draw asks shaderProgramMayDraw whether the
// program in use may draw it (its values and what it is drawn over judged by a trial).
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

// Adds a primitive set of `type` over `corners` corners to what a trial draws a program over: the
// first set (`mode` 0 before it) gives the kind of primitive, and every set of that kind adds its
// primitives.
OSG_SYSTEM_DLLMAPPING void addDrawnPrimitives(UInt32 type, UInt64 corners, UInt32& mode, UInt64& primitives);

// Whether the program in use in `env` may draw a geometry of `primitives` of `mode` (as
// addDrawnPrimitives counts them) over the env's viewport, with the values its uniforms hold: a draw
// past what its trials drew over, or with values no trial drew with, is tried first. False: the
// draw goes without the program, which stays out of use (glUseProgram(0)) until a draw or an
// activation puts it back.
OSG_SYSTEM_DLLMAPPING bool shaderProgramMayDraw(DrawEnv* env, UInt32 mode, UInt64 primitives);

} // namespace OSG
