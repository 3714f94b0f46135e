// A texture (2D, rectangle or depth) as a frame-buffer attachment; read back into the
// texture's image.
#pragma once

#include "OSGTextureBufferBase.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextureBuffer : public TextureBufferBase
{
  public:
    typedef TextureBufferBase Inherited;

    void resize(UInt16 width, UInt16 height) override;

  protected:
    friend class FieldContainer;
    friend class TextureBufferBase;

    TextureBuffer();
    TextureBuffer(const TextureBuffer& source);
    ~TextureBuffer() override;
};

} // namespace OSG
