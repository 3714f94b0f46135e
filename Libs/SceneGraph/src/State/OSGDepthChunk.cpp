/*
 * Defines the static class record depth chunks share; its constructors add nothing to the base.
 */
#include "OSGDepthChunk.h"

namespace OSG
{

StateChunkClass DepthChunk::_class("Depth", 1, 80);

DepthChunk::DepthChunk() = default;

DepthChunk::DepthChunk(const DepthChunk& source) : Inherited(source) {}

DepthChunk::~DepthChunk() = default;

} // namespace OSG
