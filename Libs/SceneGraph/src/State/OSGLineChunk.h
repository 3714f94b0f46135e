// How lines are drawn: width, stipple and smoothing.
#pragma once

#include "OSGLineChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING LineChunk : public LineChunkBase
{
  public:
    typedef LineChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGLineChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class LineChunkBase;

    LineChunk();
    LineChunk(const LineChunk& source);
    ~LineChunk() override;
};

} // namespace OSG
