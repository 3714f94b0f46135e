#pragma once
// An off-screen render target ready to use: a frame-buffer object with a colour and a depth texture.

#include "OSGFrameBufferObject.h"
#include "OSGGL.h"
#include "OSGImage.h"
#include "OSGTextureBuffer.h"

namespace OSGU {

// A frame-buffer object of width x height pixels drawing into colour attachment 0, a texture of the
// colour pixel format, data type and internal format, and a depth attachment, a 24-bit depth /
// 8-bit stencil texture; nearest filtering, clamped to the edge. With `readBackColor` or
// `readBackDepth` the texture's image receives the drawn pixels when the object is deactivated.
// Null, logged, for a size of 0 or above 65535 pixels.
OSG::FrameBufferObjectTransitPtr makeFrameBufferObject(OSG::UInt32 width, OSG::UInt32 height, bool readBackColor,
                                                       bool readBackDepth, GLenum colorPixelFormat,
                                                       GLenum colorDataType, GLenum colorInternalFormat);

namespace FrameBufferMaking {

// An attachment drawing into a new texture on the image with the formats, nearest filtering and
// clamped to the edge; read back into the image on deactivation when `readBack`.
OSG::TextureBufferTransitPtr makeTextureBuffer(OSG::Image* image, GLenum internalFormat, GLenum externalFormat,
                                               bool readBack);

// A frame-buffer object of the size drawing into `color` (colour attachment 0) and `depth`, reading
// back its attachments on deactivation.
OSG::FrameBufferObjectTransitPtr assemble(OSG::UInt16 width, OSG::UInt16 height, OSG::TextureBuffer* color,
                                          OSG::TextureBuffer* depth);

} // namespace FrameBufferMaking

} // namespace OSGU
