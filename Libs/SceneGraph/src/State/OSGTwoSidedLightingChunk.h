// Two-sided lighting: faces seen from their back are lit on the side the viewer sees.
#pragma once

#include "OSGTwoSidedLightingChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TwoSidedLightingChunk : public TwoSidedLightingChunkBase
{
  public:
    typedef TwoSidedLightingChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGTwoSidedLightingChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class TwoSidedLightingChunkBase;

    TwoSidedLightingChunk();
    TwoSidedLightingChunk(const TwoSidedLightingChunk& source);
    ~TwoSidedLightingChunk() override;
};

} // namespace OSG
