#include "OSGLightChunk.h"

namespace OSG
{

StateChunkClass LightChunk::_class("Light", 8, 160);

LightChunk::LightChunk() = default;

LightChunk::LightChunk(const LightChunk& source) : Inherited(source) {}

LightChunk::~LightChunk() = default;

void LightChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void LightChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
