// The shader texts the project ships: the files of Media/shader (built into the library from the
// source tree, so that no path a file or a stage names can make a text one of them) and the texts
// the libraries' own code compiles in or makes. A program all of whose shader objects hold such
// texts, with only the defines our stages write, is one of the project's own: its cost follows
// the data it draws (no shipped text loops but over constants, which a test holds), so it is
// neither tried by the helper nor bounded by the window's time limits. A file's program of the
// same texts is the same program.
#pragma once

#include "OSGBaseTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace OSG
{

class ShaderProgramChunk;

namespace ShippedShaders
{

// One file of Media/shader: its path below that folder, its length and its bytes.
struct ShippedFile
{
    const Char8* name;
    std::size_t  size;
    const Char8* text;
};

// Whether `text` is, byte for byte, a text the project ships.
OSG_SYSTEM_DLLMAPPING bool isShippedText(const std::string& text);

// Whether every line of `defines` (what a ShaderProgram inserts after its text's #version) is of
// a form our stages write: "#version <number> [profile]", "#define <name>" or "#define <name>
// <name or integer up to 255>". A define that expands to a statement could put a loop into a
// shipped text.
OSG_SYSTEM_DLLMAPPING bool areShippedDefines(const std::string& defines);

// Whether each shader object of `chunk` (its shader programs, a simple chunk's own texts) holds a
// shipped text with shipped defines; false for a program without any.
OSG_SYSTEM_DLLMAPPING bool isShippedProgram(const ShaderProgramChunk* chunk);

// A text the libraries' code compiles in (kept for the run) or makes from bounded values (a
// blur's taps; the latest 256 such texts are kept).
OSG_SYSTEM_DLLMAPPING void addCompiledText(const std::string& text);
OSG_SYSTEM_DLLMAPPING void addMadeText(const std::string& text);

// The files of Media/shader, and every text shipped now (the files', the compiled-in and the made
// ones), for the test that holds the trust sound.
OSG_SYSTEM_DLLMAPPING std::vector<ShippedFile> files();
OSG_SYSTEM_DLLMAPPING std::vector<std::string> texts();

} // namespace ShippedShaders

} // namespace OSG
