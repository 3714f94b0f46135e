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

  protected:
    friend class FieldContainer;
    friend class TileableBackgroundBase;

    TileableBackground();
    TileableBackground(const TileableBackground& source);
    ~TileableBackground() override;
};

} // namespace OSG
