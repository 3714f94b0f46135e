/*
 * Construction, copying and destruction only; the copy is left to the base.
 */
#include "OSGTileableBackground.h"

namespace OSG
{

TileableBackground::TileableBackground() = default;

TileableBackground::TileableBackground(const TileableBackground& source) : Inherited(source) {}

TileableBackground::~TileableBackground() = default;

} // namespace OSG
