/*
 * Defines the static class record light chunks share; its constructors add nothing to the base.
 */
#include "OSGLightChunk.h"

namespace OSG
{

StateChunkClass LightChunk::_class("Light", 8, 160);

LightChunk::LightChunk() = default;

LightChunk::LightChunk(const LightChunk& source) : Inherited(source) {}

LightChunk::~LightChunk() = default;

} // namespace OSG
