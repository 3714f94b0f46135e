/*
 * Defines the class record that two-sided lighting chunks share; copying is left to the base, as
 * the chunk adds no data.
 */
#include "OSGTwoSidedLightingChunk.h"

namespace OSG
{

StateChunkClass TwoSidedLightingChunk::_class("TwoSidedLighting", 1, 80);

TwoSidedLightingChunk::TwoSidedLightingChunk() = default;

TwoSidedLightingChunk::TwoSidedLightingChunk(const TwoSidedLightingChunk& source) : Inherited(source) {}

TwoSidedLightingChunk::~TwoSidedLightingChunk() = default;

} // namespace OSG
