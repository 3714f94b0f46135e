// One user clip plane (GL_CLIP_PLANE0 + slot); its equation is given in the frame of
// its beacon (the world frame without one).
#pragma once

#include "OSGClipPlaneChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ClipPlaneChunk : public ClipPlaneChunkBase
{
  public:
    typedef ClipPlaneChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGClipPlaneChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class ClipPlaneChunkBase;

    ClipPlaneChunk();
    ClipPlaneChunk(const ClipPlaneChunk& source);
    ~ClipPlaneChunk() override;
};

} // namespace OSG
