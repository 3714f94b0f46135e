// The depth test: on or off, its function, depth writes (readOnly switches them off)
// and the depth range.
#pragma once

#include "OSGDepthChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING DepthChunk : public DepthChunkBase
{
  public:
    typedef DepthChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGDepthChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class DepthChunkBase;

    DepthChunk();
    DepthChunk(const DepthChunk& source);
    ~DepthChunk() override;
};

} // namespace OSG
