/*
 * Defines the static class record point chunks share; its constructors add nothing to the base.
 */
#include "OSGPointChunk.h"

namespace OSG
{

StateChunkClass PointChunk::_class("Point", 1, 80);

PointChunk::PointChunk() = default;

PointChunk::PointChunk(const PointChunk& source) : Inherited(source) {}

PointChunk::~PointChunk() = default;

} // namespace OSG
