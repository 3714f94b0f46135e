#include "OSGBlendChunk.h"

namespace OSG
{

StateChunkClass BlendChunk::_class("Blend", 1, 50);

BlendChunk::BlendChunk() = default;

BlendChunk::BlendChunk(const BlendChunk& source) : Inherited(source) {}

BlendChunk::~BlendChunk() = default;

bool BlendChunk::isTransparent() const
{
    return getDestFactor() != GL_ZERO;
}

void BlendChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void BlendChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
