// A chunk-override group whose overriding chunks are the chunks of a material (global
// clipping puts its clip plane into that material), on top of its own chunks.
#pragma once

#include "OSGChunkMaterial.h"
#include "OSGMaterialChunkOverrideGroupBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MaterialChunkOverrideGroup : public MaterialChunkOverrideGroupBase
{
  public:
    typedef MaterialChunkOverrideGroupBase Inherited;

  protected:
    friend class FieldContainer;
    friend class MaterialChunkOverrideGroupBase;

    MaterialChunkOverrideGroup();
    MaterialChunkOverrideGroup(const MaterialChunkOverrideGroup& source);
    ~MaterialChunkOverrideGroup() override;
};

} // namespace OSG
