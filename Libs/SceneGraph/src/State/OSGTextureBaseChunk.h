// Base of the texture chunks. Their chunk class ("Texture") has one slot per texture
// unit, so the class id with a unit finds (or removes) the texture bound there.
#pragma once

#include "OSGTextureBaseChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextureBaseChunk : public TextureBaseChunkBase
{
  public:
    typedef TextureBaseChunkBase Inherited;

    // The number of texture units a state can hold.
    static constexpr UInt32 NumTextureUnits = 16;

    OSG_STATE_CHUNK_CLASS_DECL

  protected:
    friend class FieldContainer;
    friend class TextureBaseChunkBase;

    TextureBaseChunk();
    TextureBaseChunk(const TextureBaseChunk& source);
    ~TextureBaseChunk() override;
};

} // namespace OSG
