#include "OSGTextureEnvChunk.h"

#include "OSGTextureBaseChunk.h"

namespace OSG
{

StateChunkClass TextureEnvChunk::_class("TextureEnv", TextureBaseChunk::NumTextureUnits, 116);

TextureEnvChunk::TextureEnvChunk() = default;

TextureEnvChunk::TextureEnvChunk(const TextureEnvChunk& source) : Inherited(source) {}

TextureEnvChunk::~TextureEnvChunk() = default;

void TextureEnvChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void TextureEnvChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
