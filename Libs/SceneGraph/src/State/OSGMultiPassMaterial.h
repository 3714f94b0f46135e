// A material drawn in several passes: the geometry is drawn once per material, in order
// (the see-through material draws a stippled pass on top of everything, then a normal
// one).
#pragma once

#include "OSGMultiPassMaterialBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MultiPassMaterial : public MultiPassMaterialBase
{
  public:
    typedef MultiPassMaterialBase Inherited;

    // Appends a pass; null is ignored.
    void addMaterial(Material* material);
    // Removes the first pass drawn with `material`; false when there is none.
    bool subMaterial(Material* material);
    bool hasMaterial(Material* material) const { return _mfMaterials.findIndex(material) >= 0; }

    // Pass i is the first pass of material i.
    State* getState(UInt32 index = 0) override;
    UInt32 getNPasses() override;
    void   rebuildState() override;

  protected:
    friend class FieldContainer;
    friend class MultiPassMaterialBase;

    MultiPassMaterial();
    MultiPassMaterial(const MultiPassMaterial& source);
    ~MultiPassMaterial() override;

    // Transparent when any pass is.
    bool isTransparentAuto() const override;
};

} // namespace OSG
