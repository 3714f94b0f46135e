#include "OSGPolygonChunk.h"

namespace OSG
{

StateChunkClass PolygonChunk::_class("Polygon", 1, 80);

PolygonChunk::PolygonChunk() = default;

PolygonChunk::PolygonChunk(const PolygonChunk& source) : Inherited(source) {}

PolygonChunk::~PolygonChunk() = default;

void PolygonChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PolygonChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
