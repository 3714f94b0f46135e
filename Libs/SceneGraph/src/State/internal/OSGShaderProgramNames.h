// How the log names a shader program for its user: beside the container's own name or number, the
// stage or material it draws for, and its fragment shader's file where it was read from one
// (ShaderProgram::readProgram, SimpleSHLChunk::read*Program), else the first line of its fragment
// text that is not a #version, #define or #extension line, else its vertex shader's file or such
// line.
// Everything from a file reaches the log printable and cut.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

class FieldContainer;
class ShaderProgramChunk;

// `holder` (a ShaderProgram, or a simple chunk's shader `type`) took `text` from the file `path`:
// the log names the file while that text stays.
void noteShaderFile(const FieldContainer* holder, UInt32 type, const std::string& path, const std::string& text);
// `holder` is gone.
void forgetShaderFiles(const FieldContainer* holder);

// "drawn for the material 'Blur', of the file 'blur.frag'", "..., whose fragment shader begins
// 'uniform sampler2D tex;'": what the scene calls the program of `chunk` drawn for `drawnFor` (a
// geometry, a stage; none when null).
OSG_SYSTEM_DLLMAPPING std::string programSourceForLog(const ShaderProgramChunk* chunk, const FieldContainer* drawnFor);

} // namespace OSG
