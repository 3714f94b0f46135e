#include "OSGDepthChunk.h"

namespace OSG
{

StateChunkClass DepthChunk::_class("Depth", 1, 80);

DepthChunk::DepthChunk() = default;

DepthChunk::DepthChunk(const DepthChunk& source) : Inherited(source) {}

DepthChunk::~DepthChunk() = default;

void DepthChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void DepthChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
