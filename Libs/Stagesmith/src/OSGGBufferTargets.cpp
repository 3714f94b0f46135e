/*
 * Helpers for building a G-buffer: they describe a target by name, translate its internal format,
 * create its texture and pass attachment numbers to a program as preprocessor lines. They keep no
 * state between calls; the caller supplies the standard targets and the first user-defined kind,
 * so the numbering of kinds is the caller's.
 */
#include "OSGGBufferTargets.h"

#include "OSGGLDefineMapper.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGShaderProgramChunk.h"
#include "OSGTextureObjChunk.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

namespace
{
struct FormatRow
{
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum dataType;
};

// The internal formats a target can have, each with a matching pixel format and data type for its
// image. A further format needs a row here, or mapGBufferInternalFormat rejects it.
const FormatRow formatTable[] = {
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_RGB32F, GL_RGB, GL_FLOAT},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
    {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
};

// The shader of one kind that takes over the first one's source with the defines.
ShaderProgramTransitPtr definedCopy(const ShaderProgram* first, const std::string& defines)
{
    // A shader that is not a vertex shader becomes a fragment shader, so only these two types may
    // be passed in.
    ShaderProgramTransitPtr shader = first->getShaderType() == GL_VERTEX_SHADER
                                         ? ShaderProgram::createVertexShader(false)
                                         : ShaderProgram::createFragmentShader();
    shader->setProgram(first->getProgram());
    shader->setDefines(defines);
    return shader;
}
} // namespace

GBufferTargetDescription describeGBufferTarget(const std::vector<GBufferStandardTarget>& standard, Int32 firstUserKind,
                                               const std::string& name, const std::string& format, Int32 index)
{
    GBufferTargetDescription result;
    // Standard names are tried first and ignore format and index; they get GL_RGBA32F in every
    // case.
    for(const GBufferStandardTarget& target : standard)
    {
        if(name == target.name)
        {
            result.kind           = target.kind;
            result.internalFormat = GL_RGBA32F;
            result.define         = std::string(target.name) + "_SLOT";
            return result;
        }
    }
    if(name == "USER_DEFINED" && index >= 0)
    {
        // With a first user kind of 5, index 2 gives kind 7 and the define "USER_DEFINED_2_SLOT ".
        result.kind           = firstUserKind + index;
        result.internalFormat = GLDefineMapper::the()->fromString(format);
        result.define         = gBufferUserDefine(index);
    }
    return result;
}

std::string gBufferUserDefine(Int32 index)
{
    return "USER_DEFINED_" + std::to_string(index) + "_SLOT ";
}

bool mapGBufferInternalFormat(Int32 internalFormat, GLenum& pixelFormat, GLenum& dataType, const Char8* who)
{
    for(const FormatRow& row : formatTable)
    {
        if(static_cast<GLenum>(internalFormat) == row.internalFormat)
        {
            pixelFormat = row.pixelFormat;
            dataType    = row.dataType;
            return true;
        }
    }
    // The outputs are written on failure too, so the caller never reads leftover values.
    pixelFormat = 0;
    dataType    = 0;
    SWARNING << who << "::mapInternalFormatToFormatType: "
             << "Pixel-Format for render target is not supported." << std::endl;
    return false;
}

void appendGBufferDefine(std::string& text, const std::string& define, UInt32 index)
{
    if(define.empty())
        return;
    // "VIEW_SPACE_NORMAL_SLOT" with index 2 adds "#define VIEW_SPACE_NORMAL_SLOT 2" and a line
    // break, which keeps the next directive on a line of its own.
    text += "#define " + define + " " + std::to_string(index) + "\n";
}

void setGBufferProgramDefines(ShaderProgramChunk* program, const std::string& defines)
{
    if(program == nullptr)
        return;
    if(program->getMFVertexShader()->size() > 0 && program->getVertexShader(0) != nullptr)
    {
        // The copy is made before the list is cleared, while the source shader is still held by
        // the program. Clearing removes all vertex shaders and one comes back, so the whole source
        // has to be in shader 0; the same goes for the fragment shaders below.
        ShaderProgramRecPtr vertex = definedCopy(program->getVertexShader(0), defines);
        program->clearVertexShaders();
        program->addVertexShader(vertex);
    }
    if(program->getMFFragmentShader()->size() > 0 && program->getFragmentShader(0) != nullptr)
    {
        ShaderProgramRecPtr fragment = definedCopy(program->getFragmentShader(0), defines);
        program->clearFragmentShaders();
        program->addFragmentShader(fragment);
    }
}

TextureBufferTransitPtr createGBufferTarget(GLenum pixelFormat, GLenum dataType, Int32 width, Int32 height, GLenum wrap)
{
    ImageRecPtr image = Image::create();
    // No pixel data is given and no memory requested: the image only describes size and format of
    // the texture to render into.
    image->set(pixelFormat, width, height, 1, 1, 1, 0.0, nullptr, static_cast<Int32>(dataType), false, 1);

    TextureObjChunkRecPtr texture = TextureObjChunk::create();
    texture->setImage(image);
    // Rectangle textures have no mipmaps and accept any size, hence the plain nearest filters and
    // the scaling switched off: texels map one to one to pixels.
    texture->setTarget(GL_TEXTURE_RECTANGLE);
    texture->setMinFilter(GL_NEAREST);
    texture->setMagFilter(GL_NEAREST);
    texture->setWrapS(wrap);
    texture->setWrapT(wrap);
    texture->setScale(false);

    TextureBufferTransitPtr buffer = TextureBuffer::create();
    buffer->setTexture(texture);
    return buffer;
}

UInt32 maxGBufferTargets(Window* window)
{
    if(window == nullptr)
        return 0;
    const Real32 drawBuffers = window->getConstantValue(GL_MAX_DRAW_BUFFERS);
    const Real32 attachments = window->getConstantValue(GL_MAX_COLOR_ATTACHMENTS);
    // Values below 1 count as not known and give 0, as a missing window does. Otherwise the
    // smaller one rules: 8 draw buffers and 4 attachments allow 4 targets.
    if(drawBuffers < 1.f || attachments < 1.f)
        return 0;
    return static_cast<UInt32>(std::min(drawBuffers, attachments));
}

} // namespace OSG
