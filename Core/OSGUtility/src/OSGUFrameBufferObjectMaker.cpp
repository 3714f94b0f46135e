/*
 * Builds a render target from two image-backed textures. makeFrameBufferObject checks the size,
 * creates a colour and a depth buffer through makeImageBuffer and makeTextureBuffer, and lets
 * assemble attach both to a new frame-buffer object. The two functions in FrameBufferMaking can
 * also be used on their own, with an image or buffers the caller already has.
 */
#include "OSGUFrameBufferObjectMaker.h"

#include "Logger.h"
#include "OSGTextureObjChunk.h"

#include <limits>

namespace OSGU {

namespace FrameBufferMaking {

OSG::TextureBufferTransitPtr makeTextureBuffer(OSG::Image* image, GLenum internalFormat, GLenum externalFormat,
                                               bool readBack)
{
    OSG::TextureObjChunkRecPtr texture = OSG::TextureObjChunk::create();
    texture->setImage(image);
    texture->setInternalFormat(internalFormat);
    texture->setExternalFormat(externalFormat);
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

OSG::FrameBufferObjectTransitPtr assemble(OSG::UInt16 width, OSG::UInt16 height, OSG::TextureBuffer* color,
                                          OSG::TextureBuffer* depth)
{
    OSG::FrameBufferObjectTransitPtr fbo = OSG::FrameBufferObject::create();
    fbo->setSize(width, height);
    fbo->editMFColorAttachments()->clear();
    fbo->setDepthAttachment(depth);
    fbo->setColorAttachment(color, 0);
    // Drawing goes to attachment 0 alone, so the list is emptied before the one entry is added.
    fbo->editMFDrawBuffers()->clear();
    fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    // The read-back flags of the buffers take effect in this step after drawing; without it the
    // images would not receive the drawn pixels.
    fbo->setPostProcessOnDeactivate(true);
    return fbo;
}

} // namespace FrameBufferMaking

namespace {

// A texture buffer on a new image of the size and format (memory allocated, no data).
OSG::TextureBufferTransitPtr makeImageBuffer(OSG::UInt32 width, OSG::UInt32 height, GLenum pixelFormat, GLenum dataType,
                                             GLenum internalFormat, bool readBack)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    // Depth, mipmap, frame and side counts are 1, which makes one flat picture. Null data with
    // allocation switched on gives the image memory that a read-back can write into.
    image->set(pixelFormat, static_cast<OSG::Int32>(width), static_cast<OSG::Int32>(height), 1, 1, 1, 0.0, nullptr,
               static_cast<OSG::Int32>(dataType), true, 1);
    return FrameBufferMaking::makeTextureBuffer(image, internalFormat, pixelFormat, readBack);
}

} // namespace

OSG::FrameBufferObjectTransitPtr makeFrameBufferObject(OSG::UInt32 width, OSG::UInt32 height, bool readBackColor,
                                                       bool readBackDepth, GLenum colorPixelFormat,
                                                       GLenum colorDataType, GLenum colorInternalFormat)
{
    // The frame-buffer object takes its size as 16-bit numbers; without the check a width of 65536
    // would be cast to 0.
    constexpr OSG::UInt32 MaxSide = std::numeric_limits<OSG::UInt16>::max();
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) {
        VLOG_ERROR << "OSGU::makeFrameBufferObject: A frame-buffer object of " << width << " x " << height
                   << " pixels cannot be made (1 to " << MaxSide << " pixels a side).";
        return OSG::FrameBufferObjectTransitPtr();
    }
    // The counted pointers keep both buffers alive until the frame-buffer object refers to them.
    OSG::TextureBufferRecPtr color =
        makeImageBuffer(width, height, colorPixelFormat, colorDataType, colorInternalFormat, readBackColor);
    OSG::TextureBufferRecPtr depth =
        makeImageBuffer(width, height, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH24_STENCIL8, readBackDepth);

    return FrameBufferMaking::assemble(static_cast<OSG::UInt16>(width), static_cast<OSG::UInt16>(height), color, depth);
}

} // namespace OSGU
