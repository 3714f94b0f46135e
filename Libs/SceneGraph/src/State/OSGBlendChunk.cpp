/*
 * Defines the blend chunk's class object and decides transparency from the destination colour
 * factor alone.
 */
#include "OSGBlendChunk.h"

namespace OSG
{

StateChunkClass BlendChunk::_class("Blend", 1, 50);

BlendChunk::BlendChunk() = default;

BlendChunk::BlendChunk(const BlendChunk& source) : Inherited(source) {}

BlendChunk::~BlendChunk() = default;

bool BlendChunk::isTransparent() const
{
    // GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA counts as transparent, GL_ONE with GL_ZERO does
    // not.
    return getDestFactor() != GL_ZERO;
}

} // namespace OSG
