// A background that can be drawn for the tile's part of a larger image (tile on) or
// whole in every tile (tile off).
#pragma once

#include "OSGTileableBackgroundBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TileableBackground : public TileableBackgroundBase
{
  public:
    typedef TileableBackgroundBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class TileableBackgroundBase;

    TileableBackground();
    TileableBackground(const TileableBackground& source);
    ~TileableBackground() override;
};

} // namespace OSG
