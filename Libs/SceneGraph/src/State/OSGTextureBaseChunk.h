// Base of the texture chunks. Their chunk class ("Texture") has one slot per texture
// unit, so the class id with a unit finds (or removes) the texture bound there.
#pragma once

#include "OSGTextureBaseChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextureBaseChunk : public TextureBaseChunkBase
{
  public:
    typedef TextureBaseChunkBase Inherited;

    // The number of texture units a state can hold.
    static constexpr UInt32 NumTextureUnits = 16;

    static const StateChunkClass* getStaticClass() { return &_class; }
    static UInt32                 getStaticClassId() { return _class.getId(); }

    const StateChunkClass* getClass() const override;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class TextureBaseChunkBase;

    TextureBaseChunk();
    TextureBaseChunk(const TextureBaseChunk& source);
    ~TextureBaseChunk() override;

  private:
    static StateChunkClass _class;
};

} // namespace OSG
