/*
 * Checks the colour map tables and the ColorMap class that works with them. The tables are
 * compared at single telling entries, at five samples of 18 maps and, where a map follows a simple
 * formula, over whole ranges of entries. The remaining tests drive ColorMap objects through band
 * rounding, the attribute flag, colour lookup and band boundaries, changing one setting at a time,
 * so the order of the calls within a test matters.
 */
#include "ColorMap.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ColorMap, TellingEntries)
{
    const auto& t = Util::colorMapTables;
    EXPECT_NEAR(t[3][128][0], 0.192f, 1e-4f);
    EXPECT_NEAR(t[3][192][0], 0.502f, 1e-4f);
    EXPECT_FLOAT_EQ(t[10][0][0], 0.149f);
    EXPECT_FLOAT_EQ(t[10][128][1], 0.933f);
    EXPECT_FLOAT_EQ(t[10][255][2], 0.212f);
    // Map 11 begins and ends on the same red, so it closes into a circle; the quantize test relies
    // on this map behaving differently from map 8.
    EXPECT_EQ(t[11][0], (Util::ColorMapEntry{1, 0, 0, 1}));
    EXPECT_EQ(t[11][255], (Util::ColorMapEntry{1, 0, 0, 1}));
    for (int k : {0, 100, 255})
        EXPECT_FLOAT_EQ(t[16][k][1], 1.0f - k / 255.0f);
    EXPECT_FLOAT_EQ(t[17][10][0], 0.75f);
    EXPECT_FLOAT_EQ(t[17][220][2], 0.75f);
    EXPECT_EQ(t[17][128], (Util::ColorMapEntry{1, 0.5f, 0.5f, 1}));
    // Alpha must be exactly 1 throughout. ASSERT stops at the first wrong entry, so a broken table
    // does not flood the output.
    for (const auto& map : t)
        for (const auto& entry : map)
            ASSERT_EQ(entry[3], 1.0f);
}

// Red, green and blue of entries 0, 64, 128, 192 and 255 of every map, to three decimals.
TEST(ColorMap, EveryMapPassesThroughItsSampleRows)
{
    using Rgb = std::array<float, 3>;
    // Indexed as map, sample, channel: the position of a row is the number of its map, so
    // reordering the tables means reordering these rows.
    const std::array<std::array<Rgb, 5>, 18> rows = {{
        {{{0, 0, 0.118f}, {0, 0.443f, 0.671f}, {0.078f, 0.773f, 1}, {0.561f, 1, 1}, {1, 1, 1}}},
        {{{0.059f, 0.059f, 0.996f},
          {0.455f, 0.455f, 0.788f},
          {0.639f, 0.639f, 0.702f},
          {0.820f, 0.820f, 0.565f},
          {0.996f, 0.996f, 0.051f}}},
        {{{0.043f, 0.008f, 0}, {0.561f, 0.094f, 0.035f}, {0.925f, 0.404f, 0}, {0.918f, 0.835f, 0}, {1, 1, 1}}},
        {{{0, 0, 0}, {0.047f, 0.047f, 0.047f}, {0.192f, 0.192f, 0.192f}, {0.502f, 0.502f, 0.502f}, {1, 1, 1}}},
        {{{0, 0, 0}, {0.349f, 0, 0}, {0.529f, 0.286f, 0}, {0.529f, 1, 0.110f}, {1, 1, 1}}},
        {{{0.118f, 0, 0}, {0.671f, 0, 0.443f}, {1, 0.078f, 0.773f}, {1, 0.561f, 1}, {1, 1, 1}}},
        {{{0.008f, 0, 0}, {0.471f, 0.345f, 0}, {0.518f, 0.973f, 0.490f}, {0.518f, 1, 1}, {1, 1, 1}}},
        {{{0.153f, 0, 0.114f},
          {0.106f, 0.435f, 0.533f},
          {0.282f, 0.718f, 0.302f},
          {0.992f, 0.706f, 0.522f},
          {1, 1, 1}}},
        {{{0, 0, 1}, {0, 0.5f, 0.5f}, {0, 1, 0}, {0.5f, 0.5f, 0}, {0.992f, 0.008f, 0}}},
        {{{0, 0.039f, 1}, {0, 1, 0.973f}, {0.024f, 1, 0}, {0.996f, 0.980f, 0}, {1, 0.008f, 0}}},
        {{{0.149f, 0.475f, 1},
          {0.671f, 0.718f, 1},
          {0.953f, 0.933f, 0.929f},
          {1, 0.616f, 0.553f},
          {0.918f, 0.235f, 0.212f}}},
        {{{1, 0, 0}, {0.494f, 1, 0}, {0, 0.988f, 1}, {0.518f, 0, 1}, {1, 0, 0}}},
        {{{0, 0, 1}, {0, 1, 0.998f}, {0.011f, 1, 0}, {1, 0.988f, 0}, {1, 0, 0}}},
        {{{0, 1, 1}, {0.002f, 0, 0.998f}, {0.603f, 0, 0.595f}, {1, 0.012f, 0}, {1, 1, 0}}},
        {{{0, 1, 0}, {0.002f, 0, 0.998f}, {0.603f, 0, 0.595f}, {1, 0.012f, 0}, {1, 1, 0}}},
        {{{0, 0, 1}, {0.376f, 0, 0.875f}, {0.752f, 0, 0.744f}, {1, 0.012f, 0}, {1, 1, 0}}},
        {{{1, 1, 1}, {0.749f, 0.749f, 0.749f}, {0.498f, 0.498f, 0.498f}, {0.247f, 0.247f, 0.247f}, {0, 0, 0}}},
        {{{0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}, {1, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}}},
    }};
    const int entries[5] = {0, 64, 128, 192, 255};
    // Rounding to three decimals moves a value by up to 0.0005; the tolerance of 0.0006 leaves a
    // little room for float error on top.
    for (std::size_t map = 0; map < rows.size(); ++map)
        for (int row = 0; row < 5; ++row)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(Util::colorMapTables[map][entries[row]][channel], rows[map][row][channel], 0.0006f)
                    << "map " << map << ", entry " << entries[row] << ", channel " << channel;
}

TEST(ColorMap, TheLinearMapsFollowTheirRuleAtEveryEntry)
{
    const auto& t = Util::colorMapTables;
    for (int k = 0; k < 256; ++k) {
        // Both halves divide by 128: entry 64 is {0, 0.5, 0.5}, entry 128 pure green, and entry
        // 255 has red 127/128 = 0.992 and green 1/128 = 0.008, so the map stops just short of pure
        // red.
        const Util::ColorMapEntry blueGreenRed =
            k <= 128 ? Util::ColorMapEntry{0, k / 128.0f, 1 - k / 128.0f, 1}
                     : Util::ColorMapEntry{(k - 128) / 128.0f, 1 - (k - 128) / 128.0f, 0, 1};
        EXPECT_EQ(t[8][k], blueGreenRed) << k;
        // The comparison below is exact, so the form of the expression counts: 1 - k / 255.0f may
        // differ from this in the last bit.
        const float grey = (255 - k) / 255.0f;
        EXPECT_EQ(t[16][k], (Util::ColorMapEntry{grey, grey, grey, 1})) << k;
    }
    // Maps 13 and 14 share their entries from 32 on; below that they part, as entry 0 shows: cyan
    // in map 13, green in map 14.
    for (int k = 32; k < 256; ++k)
        ASSERT_EQ(t[14][k], t[13][k]) << k;
    EXPECT_NEAR(t[14][31][1], 0.514f, 1e-6f);
}

TEST(ColorMap, QuantizeByBands)
{
    Util::ColorMap plain(8, 0);
    EXPECT_FLOAT_EQ(plain.quantize(0.95f), 1.0f);
    EXPECT_FLOAT_EQ(plain.quantize(0.0f), 0.0f);
    // On the circular map 1.0 must come back as 0.95, while map 8 reaches the full 1.0 from 0.95
    // already.
    Util::ColorMap cyclic(11, 0);
    EXPECT_FLOAT_EQ(cyclic.quantize(0.95f), 0.95f);
    EXPECT_FLOAT_EQ(cyclic.quantize(1.0f), 0.95f);
    // A single band is the edge case: 0.7 falls to 0. Switching banding off afterwards lets 0.7
    // through, although the band count is still 1.
    plain.setBands(1);
    EXPECT_FLOAT_EQ(plain.quantize(0.7f), 0.0f);
    plain.setBanding(false);
    EXPECT_FLOAT_EQ(plain.quantize(0.7f), 0.7f);
}

TEST(ColorMap, AttributeFlagFollowsKind)
{
    Util::ColorMap map(0, 5);
    EXPECT_TRUE(map.isAttributeFlagSet());
    // The flag must follow each change of kind: 3 clears what the construction with 5 had set, and
    // 7 sets it again.
    map.setAttributeKind(3);
    EXPECT_FALSE(map.isAttributeFlagSet());
    map.setAttributeKind(7);
    EXPECT_TRUE(map.isAttributeFlagSet());
}

TEST(ColorMap, ColorsAndBoundaries)
{
    Util::ColorMap map(16, 0);
    // Map 16 runs from white to black, so its ends give the extreme channel values; banding is off
    // to keep band rounding out of the lookup.
    map.setBanding(false);
    const Util::Color3f c = map.getColor(0.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_EQ(map.getColor255(1.0f).g, 0);
    map.setBanding(true);
    // Banding alone marks no boundary; setBandBoundaries has to be on too. Then 0.3 is one, 0.35
    // lies inside a band, and the lower end 0.0 does not count.
    EXPECT_FALSE(map.isBandBoundary(0.3f));
    map.setBandBoundaries(true);
    EXPECT_TRUE(map.isBandBoundary(0.3f));
    EXPECT_FALSE(map.isBandBoundary(0.35f));
    EXPECT_FALSE(map.isBandBoundary(0.0f));
}

} // namespace
