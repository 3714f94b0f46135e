// What the stages that render their subtree into several targets at once (the G-buffer
// and colour-lens stages) share about a target: the standard target names with their
// kinds and defines, user-defined targets, the texture formats they accept, the
// "#define <SLOT> <index>" lines that tell a program each target's colour attachment,
// and the rectangle texture a target renders into.
#pragma once

#include "OSGGL.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"

#include <string>
#include <vector>

namespace OSG
{

class ShaderProgramChunk;
class Window;

// A standard target of a stage: its name and kind; its define is the name + "_SLOT".
struct GBufferStandardTarget
{
    const Char8* name;
    Int32        kind;
};

// What a target name stands for. Kind -1 is no target.
struct GBufferTargetDescription
{
    Int32       kind           = -1;
    GLenum      internalFormat = GL_NONE;
    std::string define;

    bool isValid() const { return kind >= 0; }
};

// The target called `name` (the whole name, case-sensitive): a standard one of
// `standard` (four 32-bit float channels; `format` and `index` are not read), or for
// "USER_DEFINED" the kind `firstUserKind` + `index`, the internal format that
// GLDefineMapper reads from `format` (a GL constant's name such as "GL_RGBA16F") and the
// define gBufferUserDefine(index). Any other name gives no target, and so does a negative
// index: its kind would be that of a standard target.
OSG_STAGESMITH_DLLMAPPING GBufferTargetDescription
describeGBufferTarget(const std::vector<GBufferStandardTarget>& standard, Int32 firstUserKind, const std::string& name,
                      const std::string& format, Int32 index);

// "USER_DEFINED_<index>_SLOT " (with the trailing blank that the define lines carry).
OSG_STAGESMITH_DLLMAPPING std::string gBufferUserDefine(Int32 index);

// The pixel format and data type of a target's image for the internal format of its
// texture: GL_RGBA32F, GL_RGB32F, GL_RGBA16F, GL_RGB16F, GL_RGB8, GL_RGBA8 and
// GL_LUMINANCE8 (a one-channel image; GL_INTENSITY is no format an image can be uploaded
// or read back in). Any other format sets both to 0 and logs the warning
// "<who>::mapInternalFormatToFormatType: Pixel-Format for render target is not
// supported."; the result is false.
OSG_STAGESMITH_DLLMAPPING bool mapGBufferInternalFormat(Int32 internalFormat, GLenum& pixelFormat, GLenum& dataType,
                                                        const Char8* who);

// Appends the line "#define <define> <index>\n". A target without a define gets no line:
// "#define  <index>" would keep the whole program from compiling.
OSG_STAGESMITH_DLLMAPPING void appendGBufferDefine(std::string& text, const std::string& define, UInt32 index);

// Gives `program` the define text: its vertex shaders are replaced by one new vertex
// shader with the source of the first one and `defines`, its fragment shaders likewise;
// other kinds of shader stay. A kind the program has no shader of is left out (a program
// without either keeps what it has).
OSG_STAGESMITH_DLLMAPPING void setGBufferProgramDefines(ShaderProgramChunk* program, const std::string& defines);

// A target of width x height pixels: a texture buffer holding a rectangle texture
// (nearest filtering, `wrap` in S and T, no scaling) of an image in `pixelFormat` and
// `dataType` without client memory (a read-back gives it memory).
OSG_STAGESMITH_DLLMAPPING TextureBufferTransitPtr createGBufferTarget(GLenum pixelFormat, GLenum dataType, Int32 width,
                                                                      Int32 height, GLenum wrap = GL_CLAMP_TO_EDGE);

// The largest number of colour targets one pass can write in the window's context (the
// smaller of its draw-buffer and colour-attachment limits); 0 when it is not known yet
// (no window, or its context was not read).
OSG_STAGESMITH_DLLMAPPING UInt32 maxGBufferTargets(Window* window);

} // namespace OSG
