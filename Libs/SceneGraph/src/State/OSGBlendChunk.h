// Blending (factors, separate alpha factors, equation, constant colour) and the alpha
// test. Transparent when the destination factor is not GL_ZERO.
#pragma once

#include "OSGBlendChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING BlendChunk : public BlendChunkBase
{
  public:
    typedef BlendChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL
    bool isTransparent() const override;

    // OpenGL side (OSGBlendChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class BlendChunkBase;

    BlendChunk();
    BlendChunk(const BlendChunk& source);
    ~BlendChunk() override;
};

} // namespace OSG
