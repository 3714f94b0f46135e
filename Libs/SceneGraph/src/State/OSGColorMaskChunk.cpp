#include "OSGColorMaskChunk.h"

namespace OSG
{

StateChunkClass ColorMaskChunk::_class("ColorMask", 1, 80);

ColorMaskChunk::ColorMaskChunk() = default;

ColorMaskChunk::ColorMaskChunk(const ColorMaskChunk& source) : Inherited(source) {}

ColorMaskChunk::~ColorMaskChunk() = default;

void ColorMaskChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ColorMaskChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
