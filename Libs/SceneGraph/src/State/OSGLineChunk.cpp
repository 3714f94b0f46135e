#include "OSGLineChunk.h"

namespace OSG
{

StateChunkClass LineChunk::_class("Line", 1, 80);

LineChunk::LineChunk() = default;

LineChunk::LineChunk(const LineChunk& source) : Inherited(source) {}

LineChunk::~LineChunk() = default;

void LineChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void LineChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
