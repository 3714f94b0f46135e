/*
 * Defines the colour mask chunk's class object; construction and copying are left to the base
 * class.
 */
#include "OSGColorMaskChunk.h"

namespace OSG
{

StateChunkClass ColorMaskChunk::_class("ColorMask", 1, 80);

ColorMaskChunk::ColorMaskChunk() = default;

ColorMaskChunk::ColorMaskChunk(const ColorMaskChunk& source) : Inherited(source) {}

ColorMaskChunk::~ColorMaskChunk() = default;

} // namespace OSG
