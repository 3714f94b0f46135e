#include "OSGClipPlaneChunk.h"

namespace OSG
{

StateChunkClass ClipPlaneChunk::_class("ClipPlane", 6, 100);

ClipPlaneChunk::ClipPlaneChunk() = default;

ClipPlaneChunk::ClipPlaneChunk(const ClipPlaneChunk& source) : Inherited(source) {}

ClipPlaneChunk::~ClipPlaneChunk() = default;

void ClipPlaneChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ClipPlaneChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
