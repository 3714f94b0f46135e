// A simple material with one texture image on texture unit 0, its filters and its
// texture-environment mode. An image with an alpha channel makes it transparent.
#pragma once

#include "OSGSimpleTexturedMaterialBase.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SimpleTexturedMaterial : public SimpleTexturedMaterialBase
{
  public:
    typedef SimpleTexturedMaterialBase Inherited;

  protected:
    friend class FieldContainer;
    friend class SimpleTexturedMaterialBase;

    SimpleTexturedMaterial();
    SimpleTexturedMaterial(const SimpleTexturedMaterial& source);
    ~SimpleTexturedMaterial() override;

    bool isTransparentAuto() const override;
    void addLocalChunks(State* state) override;

  private:
    TextureObjChunkUnrecPtr _textureChunk;
    TextureEnvChunkUnrecPtr _texEnvChunk;
};

} // namespace OSG
