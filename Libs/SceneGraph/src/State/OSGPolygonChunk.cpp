/*
 * Defines the static class record that polygon chunks share; its constructors add nothing to the
 * base.
 */
#include "OSGPolygonChunk.h"

namespace OSG
{

StateChunkClass PolygonChunk::_class("Polygon", 1, 80);

PolygonChunk::PolygonChunk() = default;

PolygonChunk::PolygonChunk(const PolygonChunk& source) : Inherited(source) {}

PolygonChunk::~PolygonChunk() = default;

} // namespace OSG
