// The fixed-function texture environment of one texture unit (the slot).
#pragma once

#include "OSGTextureEnvChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextureEnvChunk : public TextureEnvChunkBase
{
  public:
    typedef TextureEnvChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGTextureEnvChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class TextureEnvChunkBase;

    TextureEnvChunk();
    TextureEnvChunk(const TextureEnvChunk& source);
    ~TextureEnvChunk() override;
};

} // namespace OSG
