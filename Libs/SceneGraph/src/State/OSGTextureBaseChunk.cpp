#include "OSGTextureBaseChunk.h"

namespace OSG
{

StateChunkClass TextureBaseChunk::_class("Texture", TextureBaseChunk::NumTextureUnits, 115);

TextureBaseChunk::TextureBaseChunk() = default;

TextureBaseChunk::TextureBaseChunk(const TextureBaseChunk& source) : Inherited(source) {}

TextureBaseChunk::~TextureBaseChunk() = default;

void TextureBaseChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void TextureBaseChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
