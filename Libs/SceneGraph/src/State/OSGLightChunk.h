// One fixed-function OpenGL light (GL_LIGHT0 + slot), placed by its beacon's world
// transform. The base of lights that stages load for their shading passes.
#pragma once

#include "OSGLightChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING LightChunk : public LightChunkBase
{
  public:
    typedef LightChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGLightChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class LightChunkBase;

    LightChunk();
    LightChunk(const LightChunk& source);
    ~LightChunk() override;
};

} // namespace OSG
