#pragma once
// How a capture larger than one off-screen buffer is cut into square tiles: the tile side the
// current OpenGL context allows, the walk over the tiles and the progress told along the way.

#include "OSGBaseTypes.h"

#include <functional>

namespace OSGU {

namespace Screenshot {

// Told the share of finished tiles while a screenshot is rendered (0 to 100 for a full run).
struct Progress
{
    virtual void setProgress(OSG::UInt32 progress) = 0;

protected:
    ~Progress() = default;
};

// The off-screen buffer is never larger than this a side, whatever the image size.
constexpr OSG::UInt32 MaxTileSide = 1024;

// The side of the tiles for the current context: the largest square both a texture and a viewport
// may have, at most MaxTileSide. 0 when the context reports no texture or viewport size.
OSG::UInt32 tileSide();

// One square tile: its lower left corner in the image, its side, and the width and height of the
// part inside the image (an edge tile reaches past the image's right or top edge).
struct Tile
{
    OSG::UInt32 x = 0, y = 0, side = 0;
    OSG::UInt32 width = 0, height = 0;

    // The tile's far edges, which may lie past the image.
    OSG::UInt64 right() const { return OSG::UInt64(x) + side; }
    OSG::UInt64 top() const { return OSG::UInt64(y) + side; }
};

// The tiles of `side` pixels that cover an image of width x height pixels, column by column, each
// column from the bottom up. No tiles for a zero size or side.
class TileWalker
{
public:
    TileWalker(OSG::UInt32 width, OSG::UInt32 height, OSG::UInt32 side);

    OSG::UInt64 count() const;

    // Calls `visit` for every tile in turn. `progress`, when given, counts in hundredths of a percent
    // with a step of 10000 / count() (1 for a single tile): after each tile it is told the whole
    // percent reached before that tile, then the step is added; at the end it is told 100. A walk of
    // more than 10000 tiles has a step of 0 and tells only the 100 at the end.
    void walk(const std::function<void(const Tile&)>& visit, Progress* progress = nullptr) const;

private:
    OSG::UInt32 m_width, m_height, m_side;
};

} // namespace Screenshot

} // namespace OSGU
