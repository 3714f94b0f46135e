#include "OSGUScreenshotTiles.h"

#include "OSGGL.h"

#include <algorithm>

namespace OSGU {

namespace Screenshot {

OSG::UInt32 tileSide()
{
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // The colour buffer is a texture of the tile's size, and the tile is drawn as one viewport.
    const GLint side = std::min({maxTexture, maxViewport[0], maxViewport[1]});
    if (side <= 0)
        return 0;
    return std::min(MaxTileSide, static_cast<OSG::UInt32>(side));
}

TileWalker::TileWalker(OSG::UInt32 width, OSG::UInt32 height, OSG::UInt32 side)
    : m_width(side ? width : 0)
    , m_height(side ? height : 0)
    , m_side(side)
{}

OSG::UInt64 TileWalker::count() const
{
    if (m_width == 0 || m_height == 0)
        return 0;
    const OSG::UInt64 columns = (OSG::UInt64(m_width) + m_side - 1) / m_side;
    const OSG::UInt64 rows = (OSG::UInt64(m_height) + m_side - 1) / m_side;
    return columns * rows;
}

void TileWalker::walk(const std::function<void(const Tile&)>& visit, Progress* progress) const
{
    const OSG::UInt64 total = count();
    if (total == 0)
        return;
    const OSG::UInt64 step = total > 1 ? 10000 / total : 1;
    OSG::UInt64 reached = 0;
    // Counted in 64 bits: a step past the last tile of an image near the 32-bit limit must not
    // wrap back to the first.
    for (OSG::UInt64 x = 0; x < m_width; x += m_side) {
        for (OSG::UInt64 y = 0; y < m_height; y += m_side) {
            Tile tile;
            tile.x = static_cast<OSG::UInt32>(x);
            tile.y = static_cast<OSG::UInt32>(y);
            tile.side = m_side;
            tile.width = static_cast<OSG::UInt32>(std::min<OSG::UInt64>(m_side, m_width - x));
            tile.height = static_cast<OSG::UInt32>(std::min<OSG::UInt64>(m_side, m_height - y));
            visit(tile);
            if (progress && step != 0) {
                progress->setProgress(static_cast<OSG::UInt32>(reached / 100));
                reached += step;
            }
        }
    }
    if (progress)
        progress->setProgress(100);
}

} // namespace Screenshot

} // namespace OSGU
