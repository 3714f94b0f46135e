#include "OSGTextureObjChunk.h"

#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGTextureObjChunkGL.h"

#include <sstream>

namespace OSG
{

namespace
{
enum Storage
{
    Bytes,
    Shorts,
    Half,
    Float
};

Storage storageOf(Int32 dataType)
{
    switch(dataType)
    {
    case Image::OSG_FLOAT32_IMAGEDATA:
        return Float;
    case Image::OSG_FLOAT16_IMAGEDATA:
        return Half;
    case Image::OSG_UINT16_IMAGEDATA:
    case Image::OSG_INT16_IMAGEDATA:
        return Shorts;
    default:
        return Bytes;
    }
}

struct FormatRow
{
    GLenum pixelFormat;
    GLenum bytes, shorts, half, floats;
};

// The internal formats by pixel format and storage. Formats that already are float
// internal formats keep themselves.
const FormatRow formatTable[] = {
    {GL_RGB, GL_RGB8, GL_RGB16, GL_RGB16F, GL_RGB32F},
    {GL_BGR, GL_RGB8, GL_RGB16, GL_RGB16F, GL_RGB32F},
    {GL_RGBA, GL_RGBA8, GL_RGBA16, GL_RGBA16F, GL_RGBA32F},
    {GL_BGRA, GL_RGBA8, GL_RGBA16, GL_RGBA16F, GL_RGBA32F},
    {GL_LUMINANCE, GL_LUMINANCE8, GL_LUMINANCE16, GL_LUMINANCE16F_ARB, GL_LUMINANCE32F_ARB},
    {GL_INTENSITY, GL_LUMINANCE8, GL_LUMINANCE16, GL_LUMINANCE16F_ARB, GL_LUMINANCE32F_ARB},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA16F_ARB,
     GL_LUMINANCE_ALPHA32F_ARB},
    {GL_ALPHA, GL_ALPHA8, GL_ALPHA16, GL_ALPHA16F_ARB, GL_ALPHA32F_ARB},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT32F},
    {GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, GL_DEPTH32F_STENCIL8, GL_DEPTH32F_STENCIL8},
    {GL_RGB32F, GL_RGB32F, GL_RGB32F, GL_RGB32F, GL_RGB32F},
    {GL_RGBA32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA32F},
    {GL_RGB16F, GL_RGB16F, GL_RGB16F, GL_RGB16F, GL_RGB16F},
    {GL_RGBA16F, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F},
};

GLenum internalFor(GLenum pixelFormat, Int32 dataType)
{
    for(const FormatRow& row : formatTable)
    {
        if(row.pixelFormat != pixelFormat)
            continue;
        switch(storageOf(dataType))
        {
        case Float:
            return row.floats;
        case Half:
            return row.half;
        case Shorts:
            return row.shorts;
        default:
            return row.bytes;
        }
    }
    return GL_NONE;
}

// The format argument of the upload for an image pixel format: the float formats upload
// their base format; GL_INTENSITY is no valid upload format.
GLenum externalFor(GLenum pixelFormat)
{
    switch(pixelFormat)
    {
    case GL_INTENSITY:
        return GL_LUMINANCE;
    case GL_RGB32F:
    case GL_RGB16F:
        return GL_RGB;
    case GL_RGBA32F:
    case GL_RGBA16F:
        return GL_RGBA;
    default:
        return pixelFormat;
    }
}
} // namespace

TextureObjChunk::TextureObjChunk() = default;

TextureObjChunk::TextureObjChunk(const TextureObjChunk& source) : Inherited(source) {}

TextureObjChunk::~TextureObjChunk()
{
    textureGLDestroyed(this);
}

void TextureObjChunk::determineFormats(GLenum& internalFormat, GLenum& externalFormat) const
{
    GLenum type;
    determineFormats(internalFormat, externalFormat, type);
}

void TextureObjChunk::determineFormats(GLenum& internalFormat, GLenum& externalFormat, GLenum& type) const
{
    const Image* image       = getImage();
    const GLenum pixelFormat = image != nullptr ? image->getPixelFormat() : GL_NONE;
    const Int32  dataType    = image != nullptr ? image->getDataType() : GL_NONE;

    internalFormat = getInternalFormat() != GL_NONE ? getInternalFormat() : internalFor(pixelFormat, dataType);
    externalFormat = getExternalFormat() != GL_NONE ? getExternalFormat() : externalFor(pixelFormat);
    // OpenGL reads and writes the image's memory in the external format: one with another
    // number of values per pixel would read past the image at upload and write past it at
    // read-back. The image's own layout holds then.
    const UInt32 given = Image::getFormatComponents(externalFormat);
    const UInt32 own   = Image::getComponents(pixelFormat);
    if(getExternalFormat() != GL_NONE && given != 0 && own != 0 && given != own)
    {
        std::ostringstream text;
        text << "TextureObjChunk: the external format 0x" << std::hex << getExternalFormat() << std::dec << " has "
             << given << " values per pixel, the image " << own << "; the image's own format is used.";
        warnOncePer(this, text.str());
        externalFormat = externalFor(pixelFormat);
    }
    // Packed depth-stencil data only goes with the depth-stencil format.
    type = static_cast<GLenum>(dataType);
    if(externalFormat == GL_DEPTH_STENCIL)
        type = GL_UNSIGNED_INT_24_8;
    else if(type == GL_UNSIGNED_INT_24_8)
        type = GL_UNSIGNED_INT;
}

void TextureObjChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
    textureGLChanged(this, whichField);
}

} // namespace OSG
