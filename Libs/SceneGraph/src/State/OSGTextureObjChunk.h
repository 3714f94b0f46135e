// A texture object made from an image: filters, wrap modes, formats. It binds to the
// texture unit given as its slot. Uploading is the renderer's; determineFormats tells it
// which formats the image needs.
#pragma once

#include "OSGStatCollector.h"
#include "OSGTextureObjChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextureObjChunk : public TextureObjChunkBase
{
  public:
    typedef TextureObjChunkBase Inherited;

    // The formats to upload the image with. Set fields win; otherwise the internal format
    // follows the image's pixel format and data type (float data gets 32-bit float
    // storage with the same channels, half floats 16-bit float, bytes 8 bits; depth and
    // depth-stencil images depth formats) and the external format is the image's pixel
    // format, with GL_INTENSITY uploaded as GL_LUMINANCE. `type` is the image's data
    // type, GL_UNSIGNED_INT_24_8 when uploading as GL_DEPTH_STENCIL. Without an image (or with an
    // unknown format) the unset formats are GL_NONE. An external format set with another number
    // of values per pixel than the image has gives way to the image's own (with a warning).
    void determineFormats(GLenum& internalFormat, GLenum& externalFormat) const;
    void determineFormats(GLenum& internalFormat, GLenum& externalFormat, GLenum& type) const;

    // OpenGL side (OSGTextureObjChunkGL.cpp). The GL object (gLId, an id of the
    // window's GL-object registry) is made at the first use in a context; validate makes
    // sure it exists and holds the current image there, so others can bind or attach it.
    static StatElemDesc<StatIntElem> statNTextures;
    static StatElemDesc<StatIntElem> statNTexBytes;
    UInt32                           validateGL(DrawEnv* pEnv);
    GLenum                           getGLTarget() const;
    // The image was just read back from the texture: its next change needs no upload.
    void imageReadBack();
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class TextureObjChunkBase;

    TextureObjChunk();
    TextureObjChunk(const TextureObjChunk& source);
    ~TextureObjChunk() override;
};

} // namespace OSG
