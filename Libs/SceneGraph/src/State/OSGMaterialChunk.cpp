/*
 * Defines the material chunk's class record and constructors, and judges transparency by the
 * diffuse alpha alone.
 */
#include "OSGMaterialChunk.h"

namespace OSG
{

StateChunkClass MaterialChunk::_class("Material", 1, 100);

MaterialChunk::MaterialChunk() = default;

MaterialChunk::MaterialChunk(const MaterialChunk& source) : Inherited(source) {}

MaterialChunk::~MaterialChunk() = default;

bool MaterialChunk::isTransparent() const
{
    return getDiffuse()[3] < 1.f;
}

} // namespace OSG
