// Custom properties sent into geometry slots: one three-component property per slot, filled in
// the components the mapping names.

#include "OSGGeoProperties.h"
#include "PlyFiles.h"
#include "PlyPropertyMapping.h"
#include "PlyRecords.h"

namespace {

using namespace PlyFiles;

// A geometry with two vertices whose positions, normals and colours the mapping may replace.
class PlyMapping : public ::testing::Test
{
protected:
    // The colours start out white and the positions as 1 to 6, while mapped values start at 10, so
    // a test can tell an untouched slot from a written one. No normals are set; a mapping to that
    // slot has to create them.
    PlyMapping()
    {
        geometry = OSG::Geometry::create();
        OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
        positions->push_back(OSG::Pnt3f(1, 2, 3));
        positions->push_back(OSG::Pnt3f(4, 5, 6));
        geometry->setPositions(positions);
        OSG::GeoColor3fPropertyRecPtr colours = OSG::GeoColor3fProperty::create();
        colours->push_back(OSG::Color3f(1, 1, 1));
        colours->push_back(OSG::Color3f(1, 1, 1));
        geometry->setColors(colours);
    }
    // Values of vertex 0 are 10, 20, 30, ..., of vertex 1 11, 21, 31, ... in mapping order.
    void apply(const PlyPropertyMapping& mapping)
    {
        PlyCustomValues values;
        values.reset(2, mapping.size());
        for (std::size_t v = 0; v < 2; ++v)
            for (std::size_t k = 0; k < mapping.size(); ++k)
                values.set(v, k, 10.0 * (k + 1) + v);
        values.complete();
        // Cleared right before the call, so that message counts in the tests refer to this one
        // mapping, even when apply runs several times in a test.
        log.clear();
        applyPlyPropertyMapping(geometry, mapping, values, 2);
    }
    // A slot without a property gives an empty vector, because vec3Values accepts null; a
    // comparison with expected values then fails cleanly.
    std::vector<OSG::Vec3f> slot(OSG::UInt16 index) const { return vec3Values(geometry->getProperty(index)); }

    OSG::GeometryRecPtr geometry;
    VyrTest::LogCapture log;
};

TEST_F(PlyMapping, EachSlotGetsTheComponentsItsEntriesName)
{
    struct Case
    {
        const char* what;
        PlyPropertyMapping mapping;
        OSG::UInt16 slot;
        std::vector<OSG::Vec3f> values;
    };
    // The values follow the position of an entry in the mapping, not its component. In the case
    // with three entries in any order, c is entry 0 and brings 10 to Z, a brings 20 to X and b
    // brings 30 to Y, which gives 20, 30, 10 for vertex 0. Components that no entry names are
    // expected to be 0.
    const Case cases[] = {
        {"an intensity as red replaces the colours, not divided by 255",
         {{"intensity", "ColorsIndex", "X"}},
         OSG::Geometry::ColorsIndex,
         {{10, 0, 0}, {11, 0, 0}}},
        {"two into one texture-coordinate set",
         {{"u", "TexCoords1Index", "X"}, {"v", "TexCoords1Index", "Y"}},
         OSG::Geometry::TexCoords1Index,
         {{10, 20, 0}, {11, 21, 0}}},
        {"three into one slot, in any order",
         {{"c", "SecondaryColorsIndex", "Z"}, {"a", "SecondaryColorsIndex", "X"}, {"b", "SecondaryColorsIndex", "Y"}},
         OSG::Geometry::SecondaryColorsIndex,
         {{20, 30, 10}, {21, 31, 11}}},
        {"the later of two entries for one component",
         {{"a", "NormalsIndex", "Y"}, {"b", "NormalsIndex", "Y"}},
         OSG::Geometry::NormalsIndex,
         {{0, 20, 0}, {0, 21, 0}}},
        {"positions can be replaced",
         {{"p", "PositionsIndex", "Z"}},
         OSG::Geometry::PositionsIndex,
         {{0, 0, 10}, {0, 0, 11}}},
        {"the last texture-coordinate set",
         {{"w", "TexCoords7Index", "Y"}},
         OSG::Geometry::TexCoords7Index,
         {{0, 10, 0}, {0, 11, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases work on the same geometry, so slots filled by earlier cases stay filled. Each
        // case therefore checks only the slot it writes, and a new case must not rely on the
        // starting values of the others.
        apply(c.mapping);
        EXPECT_EQ(slot(c.slot), c.values);
        EXPECT_TRUE(log.contains("Parsing Custom Elements: [Item] -> [Index::Slot]: "));
        // Looks for the log line of the first entry only, put together from the mapping itself,
        // such as [intensity] -> [ColorsIndex::X].
        EXPECT_TRUE(log.contains("[" + c.mapping.front().property + "] -> [" + c.mapping.front().slot
                                 + "::" + c.mapping.front().component + "]"));
        // The ruled line is expected twice for each mapping; the count does not add up over the
        // cases because apply clears the log.
        EXPECT_EQ(log.count("----------- PLY - Loader -----------"), 2u);
    }
}

TEST_F(PlyMapping, SlotsHoldOnlyTheirOwnValues)
{
    // Entry 0 brings 10 and 11 into Y of the colours, entry 1 brings 20 and 21 into Z of the
    // texture coordinates. A value that leaked into the other slot would replace one of the
    // expected zeros.
    apply({{"i", "ColorsIndex", "Y"}, {"t", "TexCoordsIndex", "Z"}});
    EXPECT_EQ(slot(OSG::Geometry::ColorsIndex), (std::vector<OSG::Vec3f>{{0, 10, 0}, {0, 11, 0}}));
    EXPECT_EQ(slot(OSG::Geometry::TexCoordsIndex), (std::vector<OSG::Vec3f>{{0, 0, 20}, {0, 0, 21}}));
    EXPECT_EQ(slot(OSG::Geometry::PositionsIndex), (std::vector<OSG::Vec3f>{{1, 2, 3}, {4, 5, 6}}));
}

// More than three entries for one slot would leave the slot empty and wipe what it held: the first
// three are used and the rest is reported.
TEST_F(PlyMapping, FourEntriesForOneSlotUseTheFirstThree)
{
    // The fourth entry names X again and would bring 40 and 41. The expected 10 and 11 in X show
    // that it is left out and does not win as a later entry for the same component otherwise
    // would.
    apply({{"a", "PositionsIndex", "X"},
           {"b", "PositionsIndex", "Y"},
           {"c", "PositionsIndex", "Z"},
           {"d", "PositionsIndex", "X"}});
    EXPECT_EQ(slot(OSG::Geometry::PositionsIndex), (std::vector<OSG::Vec3f>{{10, 20, 30}, {11, 21, 31}}));
    EXPECT_TRUE(log.contains("4 properties are mapped to PositionsIndex; only the first three are used."));
}

TEST_F(PlyMapping, UnknownSlotsAndComponentsAreSkipped)
{
    // The first entry has an unknown slot and the second a known slot with an unknown component.
    // Each is reported once, and the colours have to stay white, so a slot without a usable entry
    // is not replaced.
    apply({{"a", "BogusIndex", "X"}, {"b", "ColorsIndex", "W"}});
    EXPECT_EQ(slot(OSG::Geometry::ColorsIndex), (std::vector<OSG::Vec3f>{{1, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(log.count("Unknown geometry slot or component"), 2u);
}

// A textured mesh reads its texture coordinates through an index of their own; mapped values are
// per vertex and follow the vertex index instead.
TEST_F(PlyMapping, ASlotWithItsOwnIndexFollowsTheVertexIndex)
{
    // Both index properties stay empty, since the test compares only which index object each slot
    // refers to, not its contents.
    OSG::GeoUInt32PropertyRecPtr vertexIndex = OSG::GeoUInt32Property::create();
    OSG::GeoUInt32PropertyRecPtr texIndex = OSG::GeoUInt32Property::create();
    geometry->setIndex(vertexIndex, OSG::Geometry::PositionsIndex);
    geometry->setIndex(texIndex, OSG::Geometry::TexCoordsIndex);
    // One mapped slot starts with an index of its own and the other without one.
    apply({{"u", "TexCoordsIndex", "X"}, {"n", "NormalsIndex", "X"}});
    // The slot's own index has to be gone, and the effective index then falls back to that of the
    // positions. If the old index stayed, it would pick mapped values by texture-coordinate number
    // and not by vertex number.
    EXPECT_EQ(geometry->getIndex(OSG::Geometry::TexCoordsIndex), nullptr);
    EXPECT_EQ(geometry->getEffectiveIndex(OSG::Geometry::TexCoordsIndex), vertexIndex.get());
    EXPECT_EQ(geometry->getIndex(OSG::Geometry::PositionsIndex), vertexIndex.get());
}

} // namespace
