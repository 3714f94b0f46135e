/*
 * Registers a chunk class separate from "Texture", so an environment and a texture can hold the
 * same unit number.
 */
#include "OSGTextureEnvChunk.h"

#include "OSGTextureBaseChunk.h"

namespace OSG
{

StateChunkClass TextureEnvChunk::_class("TextureEnv", TextureBaseChunk::NumTextureUnits, 116);

TextureEnvChunk::TextureEnvChunk() = default;

TextureEnvChunk::TextureEnvChunk(const TextureEnvChunk& source) : Inherited(source) {}

TextureEnvChunk::~TextureEnvChunk() = default;

} // namespace OSG
