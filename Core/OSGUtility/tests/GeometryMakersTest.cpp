// Cone, cylinder, torus arc, ellipsoid, circle and ring makers.

#include "OSGUGeometryMakers.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"

#include <cmath>

namespace {

using namespace OSGUTest;

// The side count is held between 4 and 64. The first half of the points is the rim and the second
// half holds one apex copy per side, so apex points can have different normals.
TEST(GeometryMakers, ConeSidesAreClamped)
{
    EXPECT_EQ(points(OSGU::makeIndexedConeGeo(1, 1, 3, false)->getPositions()).size(), 8u); // 4 + 4 apex copies
    // 128 points are 64 on the rim and 64 apex copies, so 200 sides are cut to 64.
    EXPECT_EQ(points(OSGU::makeIndexedConeGeo(1, 1, 200, false)->getPositions()).size(), 128u);

    OSG::GeometryRecPtr capped = OSGU::makeIndexedConeGeo(1, 1, 4, true);
    // The cap adds its own 4 rim points to the 4 + 4 of the sides, because its normal differs from
    // theirs.
    EXPECT_EQ(capped->getPositions()->size(), 12u);
    EXPECT_EQ(capped->getNormals()->size(), 12u);
    // 4 side triangles and 4 - 2 = 2 cap triangles make 6 * 3 = 18 indices, drawn as one run of
    // triangles.
    EXPECT_EQ(integrals(capped->getIndices()).size(), 18u);
    EXPECT_EQ(integrals(capped->getTypes()), (std::vector<OSG::UInt32>{GL_TRIANGLES}));
    EXPECT_EQ(integrals(capped->getLengths()), (std::vector<OSG::UInt32>{18}));
    expectNear(points(capped->getPositions())[4], OSG::Pnt3f(0, 1, 0));
    expectNear(points(capped->getPositions())[1], OSG::Pnt3f(0, 0, -1)); // turned about +y
}

TEST(GeometryMakers, ConeOfNegativeHeightPointsDown)
{
    OSG::GeometryRecPtr up = OSGU::makeIndexedConeGeo(2, 1, 8, true);
    OSG::GeometryRecPtr down = OSGU::makeIndexedConeGeo(-2, 1, 8, true);
    // With 8 sides, index 8 is the first apex copy and index 16 the first point of the cap.
    expectNear(points(down->getPositions())[8], OSG::Pnt3f(0, -2, 0));
    const std::vector<OSG::Vec3f> normals = vectors(down->getNormals());
    EXPECT_GT(normals[0][0], 0.0f); // outwards
    EXPECT_LT(normals[0][1], 0.0f); // and downwards
    // The cap faces away from the apex, so its normal turns over with the sign of the height.
    expectNear(normals[16], OSG::Vec3f(0, 1, 0));
    expectNear(vectors(up->getNormals())[16], OSG::Vec3f(0, -1, 0));
    // Both signs share one index list, so a difference in winding can only come from the order of
    // the positions.
    EXPECT_EQ(integrals(up->getIndices()), integrals(down->getIndices()));

    // A negative radius is its magnitude.
    OSG::GeometryRecPtr negative = OSGU::makeIndexedConeGeo(2, -1, 8, true);
    const std::vector<OSG::Pnt3f> a = points(up->getPositions()), b = points(negative->getPositions());
    for (std::size_t i = 0; i < a.size(); ++i)
        expectNear(a[i], b[i]);

    // A cone of no size gives no NaN normals.
    EXPECT_TRUE(allFinite(points(OSGU::makeIndexedConeGeo(0, 0, 4, true)->getNormals())));
}

TEST(GeometryMakers, Cylinder)
{
    OSG::GeometryRecPtr centred = OSGU::makeIndexedCylinderGeo(2, 1, 4, true, true, true);
    const std::vector<OSG::Pnt3f> positions = points(centred->getPositions());
    // Two rings of 4 for the sides and 4 separate points for each of the two caps.
    ASSERT_EQ(positions.size(), 16u);
    // Centred, the height of 2 runs from -1 to 1, the lower ring being stored before the upper
    // one.
    EXPECT_FLOAT_EQ(positions[0][1], -1.0f);
    EXPECT_FLOAT_EQ(positions[4][1], 1.0f);
    EXPECT_EQ(integrals(centred->getLengths()), (std::vector<OSG::UInt32>{36}));
    // 4 side quads give 8 triangles or 24 indices, and each cap gives 2 triangles or 6 indices.
    // The bottom cap therefore starts at index 24 and the top cap at 30.
    EXPECT_EQ(integrals(centred->getIndices()).size(), 36u);
    // Bottom cap at 2 * res, top cap at 3 * res, both in the same vertex order.
    EXPECT_EQ(integrals(centred->getIndices())[24], 8u);
    EXPECT_EQ(integrals(centred->getIndices())[30], 12u);

    OSG::GeometryRecPtr plain = OSGU::makeIndexedCylinderGeo(2, 1, 4, true, false, false);
    // Not centred, the cylinder stands on y = 0 and reaches up to its height.
    EXPECT_FLOAT_EQ(points(plain->getPositions())[0][1], 0.0f);
    EXPECT_FLOAT_EQ(points(plain->getPositions())[4][1], 2.0f);
    EXPECT_EQ(integrals(plain->getIndices())[24], 8u); // the top cap follows the rings directly
    expectNear(vectors(plain->getNormals())[8], OSG::Vec3f(0, 1, 0));
}

TEST(GeometryMakers, TorusArc)
{
    // The tube radius 3 is larger than the major radius 1. Uncut, the surface would reach 1 + 3 =
    // 4 from the axis.
    OSG::GeometryRecPtr full = OSGU::makeTorusArcGeo(1, 3, 4, 4, 7, false, false);
    EXPECT_EQ(integrals(full->getTypes()), (std::vector<OSG::UInt32>{GL_QUAD_STRIP}));
    // One strip of 8 segments, twice the 4 asked for, with 2 points for each of 5 tube positions:
    // the 4 sides and the first one again to close the tube. 8 * 2 * 5 = 80.
    EXPECT_EQ(integrals(full->getLengths()), (std::vector<OSG::UInt32>{80}));
    EXPECT_EQ(full->getIndices(), nullptr);
    // The tube radius is limited to the major radius: every point lies within 2 of the axis.
    for (const OSG::Pnt3f& p : points(full->getPositions()))
        EXPECT_LE(std::sqrt(p[0] * p[0] + p[1] * p[1]), 2.0f + 1e-5f);

    OSG::GeometryRecPtr capped = OSGU::makeTorusArcGeo(2, 0.5f, 8, 6, 1.5f, true, true);
    // The caps enclose the strip in the arrays too, so the first normal belongs to the start cap
    // and the last one to the end cap.
    EXPECT_EQ(integrals(capped->getTypes()), (std::vector<OSG::UInt32>{GL_POLYGON, GL_QUAD_STRIP, GL_POLYGON}));
    const std::vector<OSG::UInt32> lengths = integrals(capped->getLengths());
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 6u);
    // 1.5 / 6.2831855 * 16 is 3.8, cut to 3 whole segments before the multiplication, which gives
    // 3 * 2 * 7 = 42 points.
    EXPECT_EQ(lengths[1], static_cast<OSG::UInt32>(1.5f / 6.2831855f * 16) * 2 * 7);
    EXPECT_EQ(lengths[2], 6u);
    expectNear(vectors(capped->getNormals())[0], OSG::Vec3f(0, -1, 0));
    // This is the tangent at angle 1.5, so the end cap faces along the full angle asked for
    // although the segment count was rounded down.
    expectNear(vectors(capped->getNormals()).back(), OSG::Vec3f(-std::sin(1.5f), std::cos(1.5f), 0));
}

TEST(GeometryMakers, TorusArcTooShortForASegmentIsEmpty)
{
    // 0.04 / 6.2831855 * 128 is 0.8, which is cut to no segment at all. Zero and negative angles
    // end the same way.
    for (float angle : {0.04f, 0.0f, -1.0f}) {
        OSG::GeometryRecPtr arc = OSGU::makeTorusArcGeo(1, 0.1f, 64, 8, angle, true, true);
        // The result is a geometry without points and not a null pointer, even with both caps
        // asked for.
        ASSERT_TRUE(arc) << angle;
        EXPECT_EQ(arc->getPositions()->size(), 0u) << angle;
        EXPECT_TRUE(integrals(arc->getTypes()).empty()) << angle;
    }
}

TEST(GeometryMakers, Ellipsoid)
{
    OSG::GeometryRecPtr sphere = OSGU::makeBorderedLatLongEllipsoidGeo(4, 4, 1, 1);
    ASSERT_TRUE(sphere);
    // 4 steps in each direction have 5 borders, hence 5 * 5 points.
    EXPECT_EQ(sphere->getPositions()->size(), 25u);
    // Each of the 4 latitude bands joins two rows of 5 points, so 10 indices a strip and 40 in
    // all.
    EXPECT_EQ(integrals(sphere->getLengths()), (std::vector<OSG::UInt32>(4, 10)));
    EXPECT_EQ(integrals(sphere->getTypes()), (std::vector<OSG::UInt32>(4, GL_LINE_STRIP)));
    EXPECT_EQ(integrals(sphere->getIndices()).size(), 40u);
    // The points start at the pole on -y, which also has the texture origin.
    expectNear(points(sphere->getPositions())[0], OSG::Pnt3f(0, -1, 0));
    EXPECT_EQ(sphere->getTexCoords()->getValue<OSG::Vec2f>(0), OSG::Vec2f(0, 0));
    for (const OSG::Pnt3f& p : points(sphere->getPositions()))
        EXPECT_NEAR(p.subZero().length(), 1.0f, 1e-5f);
}

TEST(GeometryMakers, EllipsoidRejectsIllegalParameters)
{
    struct Case
    {
        int latres, longres;
        float major, minor;
        const char* text;
    };
    // The first case spells out the whole message, the others only the parameter at fault. 4 is
    // accepted above, so 3 is just below the smallest resolution.
    const Case cases[] = {
        {3, 8, 1, 1,
         "makeBorderedLatLongEllipsoidGeo: illegal parameters latres=3, longres=8, rSemiMajorAxis=1, rSemiMinorAxis=1"},
        {4, 4, 0, 1, "rSemiMajorAxis=0"},
        {4, 4, 1, -1, "rSemiMinorAxis=-1"},
        {70000, 4, 1, 1, "latres=70000"},
    };
    for (const Case& c : cases) {
        VyrTest::LogCapture log;
        EXPECT_FALSE(OSGU::makeBorderedLatLongEllipsoidGeo(c.latres, c.longres, c.major, c.minor));
        // rfind from position 0 can match only at the start, so this asks whether the line begins
        // with ERROR. An empty line fails as well.
        const std::string line = log.find(c.text);
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
    }
}

TEST(GeometryMakers, CircleAndRing)
{
    OSG::GeometryRecPtr circle = OSGU::makeCircleGeo(2);
    expectNear(points(circle->getPositions())[0], OSG::Pnt3f(2, 0, 0));
    // Index 90 is a quarter turn, so the points are one degree apart. They run from +x to +z, the
    // opposite way to the cone's rim.
    expectNear(points(circle->getPositions())[90], OSG::Pnt3f(0, 0, 2), 1e-4f);
    EXPECT_EQ(integrals(circle->getIndices()).back(), 0u);
    // 360 points and the first index once more, which closes the line strip.
    EXPECT_EQ(integrals(circle->getLengths()), (std::vector<OSG::UInt32>{361}));
    EXPECT_EQ(integrals(circle->getTypes()), (std::vector<OSG::UInt32>{GL_LINE_STRIP}));

    OSG::GeometryRecPtr ring = OSGU::makeRingGeo(1, 2);
    // Points come in pairs, outer before inner, starting on +z.
    expectNear(points(ring->getPositions())[0], OSG::Pnt3f(0, 0, 2));
    expectNear(points(ring->getPositions())[1], OSG::Pnt3f(0, 0, 1));
    const std::vector<OSG::UInt32> indices = integrals(ring->getIndices());
    // 361 pairs: one per degree, and the first pair repeated at 720 and 721 to close the strip.
    ASSERT_EQ(indices.size(), 722u);
    EXPECT_EQ(indices[720], 0u);
    EXPECT_EQ(indices[721], 1u);
    EXPECT_EQ(integrals(ring->getTypes()), (std::vector<OSG::UInt32>{GL_TRIANGLE_STRIP}));
    EXPECT_EQ(ring->getNormals(), nullptr);
}

} // namespace
