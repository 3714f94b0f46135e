/*
 * Defines the static class record line chunks share; its constructors add nothing to the base.
 */
#include "OSGLineChunk.h"

namespace OSG
{

StateChunkClass LineChunk::_class("Line", 1, 80);

LineChunk::LineChunk() = default;

LineChunk::LineChunk(const LineChunk& source) : Inherited(source) {}

LineChunk::~LineChunk() = default;

} // namespace OSG
