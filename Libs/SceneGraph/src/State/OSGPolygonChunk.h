// How polygons are drawn: face culling, front and back fill modes (GL_LINE for
// wireframe), smoothing, depth offset and the 32x32 stipple pattern (32 rows,
// bottom row first; empty for none).
#pragma once

#include "OSGPolygonChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PolygonChunk : public PolygonChunkBase
{
  public:
    typedef PolygonChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGPolygonChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class PolygonChunkBase;

    PolygonChunk();
    PolygonChunk(const PolygonChunk& source);
    ~PolygonChunk() override;
};

} // namespace OSG
