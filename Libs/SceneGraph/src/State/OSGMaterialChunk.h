// The fixed-function material: colours, shininess, the lighting switch and the
// colour-material mode. Transparent when the diffuse alpha is below 1.
#pragma once

#include "OSGMaterialChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MaterialChunk : public MaterialChunkBase
{
  public:
    typedef MaterialChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL
    bool isTransparent() const override;

    // OpenGL side (OSGMaterialChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class MaterialChunkBase;

    MaterialChunk();
    MaterialChunk(const MaterialChunk& source);
    ~MaterialChunk() override;
};

} // namespace OSG
