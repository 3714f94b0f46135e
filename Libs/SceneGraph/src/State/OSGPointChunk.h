// How points are drawn: size and smoothing.
#pragma once

#include "OSGPointChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PointChunk : public PointChunkBase
{
  public:
    typedef PointChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGPointChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class PointChunkBase;

    PointChunk();
    PointChunk(const PointChunk& source);
    ~PointChunk() override;
};

} // namespace OSG
