// A material given by its colours, shininess and transparency. It builds its material
// chunk (and, when transparent, a blend chunk) itself; chunks added to it come on top
// and win the slot of their class.
#pragma once

#include "OSGBlendChunk.h"
#include "OSGMaterialChunk.h"
#include "OSGSimpleMaterialBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SimpleMaterial : public SimpleMaterialBase
{
  public:
    typedef SimpleMaterialBase Inherited;

    static void exitMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class SimpleMaterialBase;

    SimpleMaterial();
    SimpleMaterial(const SimpleMaterial& source);
    ~SimpleMaterial() override;

    bool isTransparentAuto() const override;
    void addLocalChunks(State* state) override;

  private:
    MaterialChunkUnrecPtr _materialChunk;
    BlendChunkUnrecPtr    _blendChunk;
};

// The material of geometry that has none: a lit, light grey SimpleMaterial shared by
// every caller (copy it before changing it). Null before osgInit; released by osgExit.
OSG_SYSTEM_DLLMAPPING SimpleMaterial* getDefaultMaterial();

} // namespace OSG
