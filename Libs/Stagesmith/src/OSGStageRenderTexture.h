// Textures that stages render into: an image of a pixel format, size and data type that
// holds no client memory (its pixels live in the graphics context), edge-clamped, with one
// filter for both directions and an internal format, plus the texture buffer that attaches
// it to a frame-buffer object.
#pragma once

#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

// A new texture of width x height (each at least 1) with those settings.
OSG_STAGESMITH_DLLMAPPING TextureObjChunkTransitPtr makeRenderTexture(UInt32 pixelFormat, Int32 width, Int32 height,
                                                                      Int32 dataType, GLenum filter,
                                                                      GLenum internalFormat);

// Gives the texture a new image of width x height (each at least 1); the other settings stay.
OSG_STAGESMITH_DLLMAPPING void resizeRenderTexture(TextureObjChunk* texture, UInt32 pixelFormat, Int32 width,
                                                   Int32 height, Int32 dataType);

// A new texture buffer attaching `texture`.
OSG_STAGESMITH_DLLMAPPING TextureBufferTransitPtr makeTextureBuffer(TextureObjChunk* texture);

} // namespace OSG
