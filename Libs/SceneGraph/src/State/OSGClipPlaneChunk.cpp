/*
 * Defines the clip plane chunk's class object; construction and copying are left to the base
 * class.
 */
#include "OSGClipPlaneChunk.h"

namespace OSG
{

StateChunkClass ClipPlaneChunk::_class("ClipPlane", 6, 100);

ClipPlaneChunk::ClipPlaneChunk() = default;

ClipPlaneChunk::ClipPlaneChunk(const ClipPlaneChunk& source) : Inherited(source) {}

ClipPlaneChunk::~ClipPlaneChunk() = default;

} // namespace OSG
