#include "ColorMap.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorMap, TellingEntries)
{
    const auto& t = Util::colorMapTables;
    EXPECT_NEAR(t[3][128][0], 0.192f, 1e-4f);
    EXPECT_NEAR(t[3][192][0], 0.502f, 1e-4f);
    EXPECT_FLOAT_EQ(t[10][0][0], 0.149f);
    EXPECT_FLOAT_EQ(t[10][128][1], 0.933f);
    EXPECT_FLOAT_EQ(t[10][255][2], 0.212f);
    EXPECT_EQ(t[11][0], (Util::ColorMapEntry{1, 0, 0, 1}));
    EXPECT_EQ(t[11][255], (Util::ColorMapEntry{1, 0, 0, 1}));
    for (int k : {0, 100, 255})
        EXPECT_FLOAT_EQ(t[16][k][1], 1.0f - k / 255.0f);
    EXPECT_FLOAT_EQ(t[17][10][0], 0.75f);
    EXPECT_FLOAT_EQ(t[17][220][2], 0.75f);
    EXPECT_EQ(t[17][128], (Util::ColorMapEntry{1, 0.5f, 0.5f, 1}));
    for (const auto& map : t)
        for (const auto& entry : map)
            ASSERT_EQ(entry[3], 1.0f);
}

TEST(ColorMap, QuantizeByBands)
{
    Util::ColorMap plain(8, 0);
    EXPECT_FLOAT_EQ(plain.quantize(0.95f), 1.0f);
    EXPECT_FLOAT_EQ(plain.quantize(0.0f), 0.0f);
    Util::ColorMap cyclic(11, 0);
    EXPECT_FLOAT_EQ(cyclic.quantize(0.95f), 0.95f);
    EXPECT_FLOAT_EQ(cyclic.quantize(1.0f), 0.95f);
    plain.setBands(1);
    EXPECT_FLOAT_EQ(plain.quantize(0.7f), 0.0f);
    plain.setBanding(false);
    EXPECT_FLOAT_EQ(plain.quantize(0.7f), 0.7f);
}

TEST(ColorMap, AttributeFlagFollowsKind)
{
    Util::ColorMap map(0, 5);
    EXPECT_TRUE(map.isAttributeFlagSet());
    map.setAttributeKind(3);
    EXPECT_FALSE(map.isAttributeFlagSet());
    map.setAttributeKind(7);
    EXPECT_TRUE(map.isAttributeFlagSet());
}

TEST(ColorMap, ColorsAndBoundaries)
{
    Util::ColorMap map(16, 0);
    map.setBanding(false);
    const Util::Color3f c = map.getColor(0.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_EQ(map.getColor255(1.0f).g, 0);
    map.setBanding(true);
    EXPECT_FALSE(map.isBandBoundary(0.3f));
    map.setBandBoundaries(true);
    EXPECT_TRUE(map.isBandBoundary(0.3f));
    EXPECT_FALSE(map.isBandBoundary(0.35f));
    EXPECT_FALSE(map.isBandBoundary(0.0f));
}

} // namespace
