/*
 * Registers the chunk class shared by the texture chunks, with one slot for each of 16 units.
 */
#include "OSGTextureBaseChunk.h"

namespace OSG
{

StateChunkClass TextureBaseChunk::_class("Texture", TextureBaseChunk::NumTextureUnits, 115);

TextureBaseChunk::TextureBaseChunk() = default;

TextureBaseChunk::TextureBaseChunk(const TextureBaseChunk& source) : Inherited(source) {}

TextureBaseChunk::~TextureBaseChunk() = default;

} // namespace OSG
