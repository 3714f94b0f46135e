// A group whose material replaces the material of every geometry below it; with nested
// material groups the outermost one wins. Without a material it is a plain group.
#pragma once

#include "OSGMaterial.h"
#include "OSGMaterialGroupBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MaterialGroup : public MaterialGroupBase
{
  public:
    typedef MaterialGroupBase Inherited;

  protected:
    friend class FieldContainer;
    friend class MaterialGroupBase;

    MaterialGroup();
    MaterialGroup(const MaterialGroup& source);
    ~MaterialGroup() override;
};

} // namespace OSG
