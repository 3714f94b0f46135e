#include "OSGPointChunk.h"

namespace OSG
{

StateChunkClass PointChunk::_class("Point", 1, 80);

PointChunk::PointChunk() = default;

PointChunk::PointChunk(const PointChunk& source) : Inherited(source) {}

PointChunk::~PointChunk() = default;

void PointChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PointChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
