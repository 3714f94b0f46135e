#include "OSGTileableBackground.h"

#include "OSGLog.h"

namespace OSG
{

TileableBackground::TileableBackground() = default;

TileableBackground::TileableBackground(const TileableBackground& source) : Inherited(source) {}

TileableBackground::~TileableBackground() = default;

void TileableBackground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void TileableBackground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump TileableBackground NI" << std::endl;
}

void TileableBackground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
