// The triangle iterator over every primitive type, without index, with one index and
// with several, and over broken data.
#include "GeoTestUtil.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::makeGeo;
using OSGTest::makeIndex;
using OSGTest::makeProp;

namespace
{

// Checks that walking a geometry's triangles gives the right corners for the primitive types,
// whatever way the vertices are indexed. A table states the triangles in stream vertices, meaning
// positions in the sequence the primitives consume; the fixture walks the geometry and maps those
// numbers through the index in use to the expected positions. The same table runs without an
// index, with one index and with an index per slot. Separate tests cover several primitives in a
// row, missing properties, data too short for the stated lengths, and comparing iterators.
typedef std::array<UInt32, 3> Triple;

// One primitive and the triangles expected from it. The length must not exceed 8, since the tests
// supply eight positions and eight indices.
struct PrimitiveCase
{
    const char*         name;
    UInt32              type;
    UInt32              length;
    std::vector<Triple> triangles; // stream vertices, in the order the iterator gives them
};

void PrintTo(const PrimitiveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Eight distinct positions; position i lies at (i, i*i, 1).
std::vector<Pnt3f> eightPositions()
{
    std::vector<Pnt3f> p;
    // The squares put the points on a curve where no three are in line, so the triangles have area
    // and a mixed-up vertex shows as a different position.
    for(UInt32 i = 0; i < 8; ++i)
        p.push_back(Pnt3f(Real32(i), Real32(i * i), 1.f));
    return p;
}

// The second strip triangle is {2, 1, 3} and not {1, 2, 3}, which keeps the winding the same along
// the strip. A quad strip stores its quads crosswise, so 0, 1, 2, 3 is walked round as 0, 1, 3, 2
// and split from corner 0. Vertices that do not complete a triangle or quad are dropped, and types
// without area, or unknown ones, give an empty list.
const PrimitiveCase primitiveCases[] = {
    {"Triangles", GL_TRIANGLES, 6, {{0, 1, 2}, {3, 4, 5}}},
    {"TrianglesWithLeftOver", GL_TRIANGLES, 7, {{0, 1, 2}, {3, 4, 5}}},
    {"TriangleStrip", GL_TRIANGLE_STRIP, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
    {"TriangleFan", GL_TRIANGLE_FAN, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"Quads", GL_QUADS, 8, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
    {"QuadStrip", GL_QUAD_STRIP, 6, {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}}},
    {"QuadStripOddLength", GL_QUAD_STRIP, 5, {{0, 1, 3}, {0, 3, 2}}},
    {"Polygon", GL_POLYGON, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"ShortStrip", GL_TRIANGLE_STRIP, 2, {}},
    {"Points", GL_POINTS, 4, {}},
    {"Lines", GL_LINES, 4, {}},
    {"LineStrip", GL_LINE_STRIP, 4, {}},
    {"LineLoop", GL_LINE_LOOP, 4, {}},
    {"UnknownType", 42, 6, {}},
};

// Holds the walk shared by the three indexing tests, which differ only in how they set up the
// geometry and in the map they pass.
class TrianglesOfPrimitive : public ::testing::TestWithParam<PrimitiveCase>
{
  protected:
    // Walks the triangles and checks them against the case, given where each stream
    // vertex finds its position.
    void expectTriangles(const Geometry* geo, const std::vector<UInt32>& positionOfStream)
    {
        const PrimitiveCase&     c         = GetParam();
        const std::vector<Pnt3f> positions = eightPositions();
        SizeT                    t         = 0;
        for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it, ++t)
        {
            // Stops before the table is read past its end if the iterator gives too many
            // triangles. ASSERT macros return from the function, so this helper has to return
            // void.
            ASSERT_LT(t, c.triangles.size());
            // Without an argument getIndex gives the number of the triangle; with a corner it
            // gives that corner's stream vertex.
            EXPECT_EQ(it.getIndex(), Int32(t));
            EXPECT_EQ(it.getType(), c.type);
            for(Int32 k = 0; k < 3; ++k)
            {
                const UInt32 stream = c.triangles[t][k];
                EXPECT_EQ(it.getIndex(k), Int32(stream)) << "triangle " << t << " corner " << k;
                // The stream vertex goes through the map: with the index starting 5, 2, 7, corner
                // 0 of the first triangle is stream vertex 0 and position 5.
                EXPECT_EQ(it.getPositionIndex(k), Int32(positionOfStream[stream]));
                EXPECT_TRUE(OSGTest::near(it.getPosition(k), positions[positionOfStream[stream]]));
            }
        }
        // Catches a walk that ended too early, which the check inside the loop cannot see.
        EXPECT_EQ(t, c.triangles.size());
        // The count worked out from type and length must agree with the walk.
        EXPECT_EQ(TriangleIterator::countTriangles(c.type, c.length), c.triangles.size());
    }
};

TEST_P(TrianglesOfPrimitive, WithoutIndex)
{
    const PrimitiveCase& c   = GetParam();
    GeometryRecPtr       geo = makeGeo({{c.type, c.length}}, eightPositions());
    // Without an index a stream vertex is its own position, so the map is the identity.
    expectTriangles(geo, {0, 1, 2, 3, 4, 5, 6, 7});
}

TEST_P(TrianglesOfPrimitive, WithOneIndex)
{
    const PrimitiveCase&      c       = GetParam();
    // A permutation that moves all eight entries, so that confusing stream vertices with positions
    // cannot go unnoticed.
    const std::vector<UInt32> indices = {5, 2, 7, 0, 3, 6, 1, 4};
    GeometryRecPtr            geo     = makeGeo({{c.type, c.length}}, eightPositions());
    geo->setIndices(makeIndex(indices));
    expectTriangles(geo, indices);
}

// Multi-index: positions through one index, normals and colours through their own,
// texture coordinates through the positions' index.
TEST_P(TrianglesOfPrimitive, WithAnIndexPerSlot)
{
    const PrimitiveCase&      c         = GetParam();
    const std::vector<UInt32> posIndex  = {7, 6, 5, 4, 3, 2, 1, 0};
    // Only 0 and 1 occur because there are just two normals. The values differ from the positions'
    // index at most places, which shows a normal fetched through the other index.
    const std::vector<UInt32> normIndex = {1, 1, 0, 0, 1, 1, 0, 0};
    GeometryRecPtr            geo       = makeGeo({{c.type, c.length}}, eightPositions());
    geo->setIndices(makeIndex(posIndex));
    geo->setNormals(makeProp<GeoVec3fProperty>(std::vector<Vec3f>{Vec3f(1, 0, 0), Vec3f(0, 1, 0)}));
    // Has to follow setIndices, which gives every slot the one index and would remove this one.
    geo->setIndex(makeIndex(normIndex), Geometry::NormalsIndex);
    std::vector<Vec2f> uv;
    // One entry per position, each with its own first coordinate, so the value read identifies the
    // position it belongs to.
    for(UInt32 i = 0; i < 8; ++i)
        uv.push_back(Vec2f(Real32(i) / 8.f, 0.5f));
    geo->setTexCoords(makeProp<GeoVec2fProperty>(uv));
    expectTriangles(geo, posIndex);

    SizeT t = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it, ++t)
    {
        for(Int32 k = 0; k < 3; ++k)
        {
            const UInt32 stream = c.triangles[t][k];
            EXPECT_EQ(it.getNormalIndex(k), Int32(normIndex[stream]));
            EXPECT_TRUE(OSGTest::near(it.getNormal(k), normIndex[stream] == 0 ? Vec3f(1, 0, 0) : Vec3f(0, 1, 0)));
            // The texture coordinates have no index of their own and fall back to the positions'
            // one.
            EXPECT_EQ(it.getTexCoordsIndex(k), Int32(posIndex[stream]));
            EXPECT_TRUE(OSGTest::near(it.getTexCoords(k), uv[posIndex[stream]]));
            // No colours are set, and a missing property is reported as -1.
            EXPECT_EQ(it.getColorIndex(k), -1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PrimitiveTypes, TrianglesOfPrimitive, ::testing::ValuesIn(primitiveCases),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& p) { return std::string(p.param.name); });

// Triangles are counted across primitives, and each primitive starts where the one
// before ended in the stream.
TEST(TriangleIterator, WalksSeveralPrimitivesInOrder)
{
    std::vector<Pnt3f> positions;
    for(UInt32 i = 0; i < 16; ++i)
        positions.push_back(Pnt3f(Real32(i), Real32(i % 3), Real32(i % 5)));
    // The primitives start at stream vertices 0, 2, 5, 6 and 10. Lines and points give no
    // triangles but still use up their vertices, so the first triangle begins at 2 and the strip
    // at 6. The last two positions stay unused.
    GeometryRecPtr geo =
        makeGeo({{GL_LINES, 2}, {GL_TRIANGLES, 3}, {GL_POINTS, 1}, {GL_TRIANGLE_STRIP, 4}, {GL_QUADS, 4}}, positions);

    std::vector<Triple> expected = {{2, 3, 4}, {6, 7, 8}, {8, 7, 9}, {10, 11, 12}, {10, 12, 13}};
    std::vector<Triple> got;
    Int32               count = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it, ++count)
    {
        // Triangle numbers run on across primitives and do not restart.
        EXPECT_EQ(it.getIndex(), count);
        got.push_back({UInt32(it.getIndex(0)), UInt32(it.getIndex(1)), UInt32(it.getIndex(2))});
    }
    EXPECT_EQ(got, expected);

    UInt32 primitives = 0;
    for(PrimitiveIterator it = geo->beginPrimitives(); it != geo->endPrimitives(); ++it, ++primitives)
        EXPECT_EQ(it.getIndex(), primitives);
    // Unlike the triangle walk, this one also visits the lines and the points.
    EXPECT_EQ(primitives, 5u);
}

// With nothing to walk, begin must already equal end. Types and positions are removed one at a
// time, so each is shown to be required by itself.
TEST(TriangleIterator, EmptyAndIncompleteGeometriesHaveNoTriangles)
{
    GeometryRecPtr empty = Geometry::create();
    EXPECT_TRUE(empty->beginTriangles() == empty->endTriangles());
    EXPECT_TRUE(empty->beginPrimitives() == empty->endPrimitives());

    GeometryRecPtr noTypes = makeGeo({{GL_TRIANGLES, 3}}, eightPositions());
    noTypes->setTypes(nullptr);
    EXPECT_TRUE(noTypes->beginTriangles() == noTypes->endTriangles());

    GeometryRecPtr noPositions = makeGeo({{GL_TRIANGLES, 3}}, eightPositions());
    noPositions->setPositions(nullptr);
    EXPECT_TRUE(noPositions->beginTriangles() == noPositions->endTriangles());
}

// Without lengths the first type covers all the data.
TEST(TriangleIterator, MissingLengthsMeanOnePrimitiveOverAllData)
{
    GeometryRecPtr geo = makeGeo({{GL_TRIANGLE_FAN, 0}}, eightPositions());
    geo->setLengths(nullptr);
    // The index decides how much data there is: five entries make a fan of three triangles, where
    // the eight positions would make six.
    geo->setIndices(makeIndex({0, 1, 2, 3, 4}));
    UInt32 count = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
        ++count;
    EXPECT_EQ(count, 3u);
}

// Lengths beyond the data and indices beyond the positions never read past the end:
// the primitive is cut short and triangles without positions are skipped.
TEST(TriangleIterator, SkipsWhatTheDataDoesNotBack)
{
    GeometryRecPtr geo = makeGeo({{GL_TRIANGLES, 3}, {GL_TRIANGLES, 30}}, eightPositions());
    // Eleven entries: the first primitive takes three, and the second asks for 30 but gets the
    // remaining eight. Those form {3, 4, 99}, skipped because there is no position 99, then {5, 6,
    // 7}, with 1 and 2 left over.
    geo->setIndices(makeIndex({0, 1, 2, 3, 4, 99, 5, 6, 7, 1, 2}));
    std::vector<Triple> got;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
        got.push_back({UInt32(it.getPositionIndex(0)), UInt32(it.getPositionIndex(1)), UInt32(it.getPositionIndex(2))});
    EXPECT_EQ(got, (std::vector<Triple>{{0, 1, 2}, {5, 6, 7}}));

    PrimitiveIterator second = ++geo->beginPrimitives();
    EXPECT_EQ(second.getLength(), 8u);
    // Corner 2 of the second primitive is the entry 99, reported as -1 instead of an index that
    // cannot be used.
    EXPECT_EQ(second.getPositionIndex(2), -1);
    EXPECT_EQ(second.getPropertyIndex(Geometry::NormalsIndex, 0), -1);
}

TEST(TriangleIterator, IteratorsCompareByPosition)
{
    GeometryRecPtr   geo = makeGeo({{GL_TRIANGLE_STRIP, 5}}, eightPositions());
    TriangleIterator a   = geo->beginTriangles();
    TriangleIterator b   = geo->beginTriangles();
    EXPECT_TRUE(a == b);
    ++b;
    EXPECT_TRUE(a != b);
    ++a;
    EXPECT_TRUE(a == b);
    // The strip has three triangles and one step was already taken, so two more reach the end.
    ++a, ++a;
    EXPECT_TRUE(a == geo->endTriangles());
    // Stepping on from the end must leave the iterator there.
    ++a;
    EXPECT_TRUE(a.isAtEnd());
}

} // namespace
