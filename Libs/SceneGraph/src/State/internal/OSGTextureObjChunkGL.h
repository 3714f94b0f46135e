// Told by the texture chunk: it changed (the texture is uploaded again at its next use
// in each context) or it goes away (its texture objects are deleted).
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class TextureObjChunk;

OSG_SYSTEM_DLLMAPPING void textureGLChanged(TextureObjChunk* chunk, BitVector whichField);
OSG_SYSTEM_DLLMAPPING void textureGLDestroyed(TextureObjChunk* chunk);

} // namespace OSG
