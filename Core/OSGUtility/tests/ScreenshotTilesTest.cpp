// The tile walker of the captures: its tiles cover the image exactly once, edge tiles say how much
// of them lies inside, progress is told in the captures' steps, and sizes at both ends of the range
// neither lose tiles nor wrap around.

#include "OSGUScreenshotTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using OSGU::Screenshot::Tile;
using OSGU::Screenshot::TileWalker;

struct ProgressLog final : OSGU::Screenshot::Progress
{
    void setProgress(OSG::UInt32 progress) override { values.push_back(progress); }
    std::vector<OSG::UInt32> values;
};

std::vector<Tile> tilesOf(const TileWalker& walker, ProgressLog* progress = nullptr)
{
    std::vector<Tile> tiles;
    walker.walk([&](const Tile& tile) { tiles.push_back(tile); }, progress);
    return tiles;
}

struct CoverCase
{
    OSG::UInt32 width, height, side;
};

class TileCover : public ::testing::TestWithParam<CoverCase>
{};

} // namespace

TEST_P(TileCover, EveryPixelLiesInExactlyOneTile)
{
    const CoverCase c = GetParam();
    const TileWalker walker(c.width, c.height, c.side);
    ProgressLog progress;
    const std::vector<Tile> tiles = tilesOf(walker, &progress);
    ASSERT_EQ(tiles.size(), walker.count());

    std::vector<int> covered(static_cast<std::size_t>(c.width) * c.height, 0);
    OSG::UInt64 lastX = 0;
    for (const Tile& t : tiles) {
        EXPECT_EQ(t.side, c.side);
        EXPECT_EQ(t.x % c.side, 0u);
        EXPECT_EQ(t.y % c.side, 0u);
        // Only an edge tile is cut short, and only by the image's edge.
        EXPECT_EQ(t.width, std::min<OSG::UInt64>(c.side, c.width - t.x));
        EXPECT_EQ(t.height, std::min<OSG::UInt64>(c.side, c.height - t.y));
        EXPECT_GE(t.x, lastX) << "column by column";
        lastX = t.x;
        for (OSG::UInt32 y = t.y; y < t.y + t.height; ++y)
            for (OSG::UInt32 x = t.x; x < t.x + t.width; ++x)
                ++covered[static_cast<std::size_t>(y) * c.width + x];
    }
    for (std::size_t i = 0; i < covered.size(); ++i)
        ASSERT_EQ(covered[i], 1) << "pixel " << i % c.width << " " << i / c.width;

    ASSERT_EQ(progress.values.size(), tiles.size() + 1);
    EXPECT_EQ(progress.values.front(), 0u);
    EXPECT_EQ(progress.values.back(), 100u);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileCover,
                         ::testing::Values(CoverCase{1, 1, 1}, CoverCase{1, 1, 1024}, CoverCase{7, 5, 1},
                                           CoverCase{300, 200, 1024}, CoverCase{1024, 1024, 1024},
                                           CoverCase{1025, 1024, 1024}, CoverCase{1500, 701, 512},
                                           CoverCase{2048, 1, 1024}, CoverCase{1, 3000, 1024}, CoverCase{100, 100, 7}));

TEST(TileWalker, TilesAndProgressOfATwoByTwoWalk)
{
    ProgressLog progress;
    const std::vector<Tile> tiles = tilesOf(TileWalker(1030, 1027, 1024), &progress);
    ASSERT_EQ(tiles.size(), 4u);
    // Column by column, each from the bottom up; the far edges lie past the image.
    const OSG::UInt32 expected[4][4] = {{0, 0, 1024, 1024}, {0, 1024, 1024, 3}, {1024, 0, 6, 1024}, {1024, 1024, 6, 3}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].x, expected[i][0]);
        EXPECT_EQ(tiles[i].y, expected[i][1]);
        EXPECT_EQ(tiles[i].width, expected[i][2]);
        EXPECT_EQ(tiles[i].height, expected[i][3]);
        EXPECT_EQ(tiles[i].right(), tiles[i].x + 1024u);
        EXPECT_EQ(tiles[i].top(), tiles[i].y + 1024u);
    }
    EXPECT_EQ(progress.values, (std::vector<OSG::UInt32>{0, 25, 50, 75, 100}));
}

// Progress counts in hundredths of a percent with a step of 10000 / N and tells the share reached
// before each tile, so the last tile never tells 100 itself and rounding shows (six tiles: 49, not
// 50). Past 10000 tiles the step is 0 and only the end is told.
TEST(TileWalker, ProgressTellsTheShareBeforeEachTileThenTheEnd)
{
    struct ProgressCase
    {
        OSG::UInt32 width, height, side;
        std::vector<OSG::UInt32> expected;
    };
    const ProgressCase cases[] = {
        {1000, 1000, 1024, {0, 100}},
        {2000, 1000, 1024, {0, 50, 100}},
        {3, 2, 1, {0, 16, 33, 49, 66, 83, 100}},
        {7, 1, 1, {0, 14, 28, 42, 57, 71, 85, 100}},
        {10001, 1, 1, {100}},
    };
    for (const ProgressCase& c : cases) {
        const TileWalker walker(c.width, c.height, c.side);
        SCOPED_TRACE(testing::Message() << walker.count() << " tiles");
        ProgressLog progress;
        tilesOf(walker, &progress);
        EXPECT_EQ(progress.values, c.expected);
    }
}

TEST(TileWalker, NoTilesAndNoProgressForAnEmptyImageOrSide)
{
    for (const CoverCase c : {CoverCase{0, 10, 1024}, CoverCase{10, 0, 1024}, CoverCase{10, 10, 0}}) {
        const TileWalker walker(c.width, c.height, c.side);
        ProgressLog progress;
        EXPECT_EQ(walker.count(), 0u);
        EXPECT_TRUE(tilesOf(walker, &progress).empty());
        EXPECT_TRUE(progress.values.empty());
    }
}

TEST(TileWalker, ImagesAtTheThirtyTwoBitLimitEndWithoutWrapping)
{
    // A step past the last column of such an image overflows 32 bits; the walk must still end.
    const OSG::UInt32 huge = 0xFFFFFFFFu;
    const OSG::UInt32 side = 0x80000000u;
    const std::vector<Tile> tiles = tilesOf(TileWalker(huge, 1, side));
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1].x, side);
    EXPECT_EQ(tiles[1].width, huge - side);
    EXPECT_EQ(tiles[1].right(), OSG::UInt64(side) * 2);

    const TileWalker many(huge, huge, 1024);
    EXPECT_EQ(many.count(), OSG::UInt64(4194304) * 4194304);
}
