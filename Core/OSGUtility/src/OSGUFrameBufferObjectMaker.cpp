#include "OSGUFrameBufferObjectMaker.h"

#include "Logger.h"
#include "OSGImage.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <limits>

namespace OSGU {

namespace {

// A texture buffer on a new image of the format (no data) and a texture on it.
OSG::TextureBufferTransitPtr makeTextureBuffer(OSG::UInt32 width, OSG::UInt32 height, GLenum pixelFormat,
                                               GLenum dataType, GLenum internalFormat, bool readBack)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    image->set(pixelFormat, static_cast<OSG::Int32>(width), static_cast<OSG::Int32>(height), 1, 1, 1, 0.0, nullptr,
               static_cast<OSG::Int32>(dataType), true, 1);
    OSG::TextureObjChunkRecPtr texture = OSG::TextureObjChunk::create();
    texture->setImage(image);
    texture->setInternalFormat(internalFormat);
    texture->setExternalFormat(pixelFormat);
    texture->setMinFilter(GL_NEAREST);
    texture->setMagFilter(GL_NEAREST);
    texture->setWrapR(GL_CLAMP_TO_EDGE);
    texture->setWrapS(GL_CLAMP_TO_EDGE);
    texture->setWrapT(GL_CLAMP_TO_EDGE);
    OSG::TextureBufferTransitPtr buffer = OSG::TextureBuffer::create();
    buffer->setTexture(texture);
    buffer->setReadBack(readBack);
    return buffer;
}

} // namespace

OSG::FrameBufferObjectTransitPtr makeFrameBufferObject(OSG::UInt32 width, OSG::UInt32 height, bool readBackColor,
                                                       bool readBackDepth, GLenum colorPixelFormat,
                                                       GLenum colorDataType, GLenum colorInternalFormat)
{
    constexpr OSG::UInt32 MaxSide = std::numeric_limits<OSG::UInt16>::max();
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) {
        VLOG_ERROR << "OSGU::makeFrameBufferObject: A frame-buffer object of " << width << " x " << height
                   << " pixels cannot be made (1 to " << MaxSide << " pixels a side).";
        return OSG::FrameBufferObjectTransitPtr();
    }
    OSG::TextureBufferRecPtr color = makeTextureBuffer(width, height, colorPixelFormat, colorDataType,
                                                       colorInternalFormat, readBackColor);
    OSG::TextureBufferRecPtr depth =
        makeTextureBuffer(width, height, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH24_STENCIL8, readBackDepth);

    OSG::FrameBufferObjectTransitPtr fbo = OSG::FrameBufferObject::create();
    fbo->setSize(static_cast<OSG::UInt16>(width), static_cast<OSG::UInt16>(height));
    fbo->editMFColorAttachments()->clear();
    fbo->setDepthAttachment(depth);
    fbo->setColorAttachment(color, 0);
    fbo->editMFDrawBuffers()->clear();
    fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    fbo->setPostProcessOnDeactivate(true);
    return fbo;
}

} // namespace OSGU
