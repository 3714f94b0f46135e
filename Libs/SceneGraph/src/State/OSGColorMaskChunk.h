// Which colour channels drawing (and clearing) writes.
#pragma once

#include "OSGColorMaskChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ColorMaskChunk : public ColorMaskChunkBase
{
  public:
    typedef ColorMaskChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // OpenGL side (OSGColorMaskChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    // Replaces another chunk's mask without a deactivate in between, as activate sets all four
    // channels; changing from itself does nothing.
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    // Opens all four channels again, since a closed one would also hold back later clears.
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class ColorMaskChunkBase;

    ColorMaskChunk();
    ColorMaskChunk(const ColorMaskChunk& source);
    ~ColorMaskChunk() override;
};

} // namespace OSG
