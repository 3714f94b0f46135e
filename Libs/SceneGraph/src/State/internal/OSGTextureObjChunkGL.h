// Told by the texture chunk: it changed (the texture is uploaded again at its next use
// in each context) or it goes away (its texture objects are deleted). And what a texture
// that serves as a render target costs the frame budget.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class TextureObjChunk;

OSG_SYSTEM_DLLMAPPING void textureGLChanged(TextureObjChunk* chunk, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void textureGLDestroyed(TextureObjChunk* chunk);

// The bytes of the texture's storage in the context (its image's size, layers and cube sides
// at the texture's internal format); 0 without an image.
OSG_SYSTEM_DLLMAPPING UInt64 textureTargetBytes(const TextureObjChunk* chunk);

} // namespace OSG
