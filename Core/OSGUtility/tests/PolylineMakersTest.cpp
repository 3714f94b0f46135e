// Ribbon and tube along a polyline.

#include "OSGUPolylineMakers.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"
#include "OSGGeometry.h"
#include "OSGSimpleMaterial.h"

namespace {

using namespace OSGUTest;

// Feeds short polylines to the ribbon and tube makers and compares the vertex data with values
// worked out by hand. Both makers lay out a fixed number of vertices for each polyline point, two
// for a ribbon and one for each side of a tube, and join them with quad strips. The tests rely on
// that layout to pick the vertices of one point by index.
OSG::Geometry* geometryOf(const OSG::NodeRecPtr& node)
{
    return node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
}

const OSG::Color3f red(1, 0, 0), green(0, 1, 0);

TEST(Ribbon, FlatBandAlongTwoPoints)
{
    // The arguments are points, colours, normals and width. A single colour or normal serves all
    // points.
    OSG::NodeRecPtr node =
        OSGU::makeRibbon({OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0)}, {red}, {OSG::Vec3f(0, 1, 0)}, 2);
    OSG::Geometry* ribbon = geometryOf(node);
    ASSERT_TRUE(ribbon);
    const std::vector<OSG::Pnt3f> positions = points(ribbon->getPositions());
    ASSERT_EQ(positions.size(), 4u);
    // The direction (1, 0, 0) crossed with the normal (0, 1, 0) gives (0, 0, 1), so a width of 2
    // puts the edges at z = -1 and z = 1. Point i owns vertices 2i and 2i + 1.
    expectNear(positions[0], OSG::Pnt3f(0, 0, -1));
    expectNear(positions[1], OSG::Pnt3f(0, 0, 1));
    expectNear(positions[2], OSG::Pnt3f(1, 0, -1));
    expectNear(positions[3], OSG::Pnt3f(1, 0, 1));
    for (const OSG::Vec3f& normal : vectors(ribbon->getNormals()))
        expectNear(normal, OSG::Vec3f(0, 1, 0));
    for (const OSG::Pnt3f& color : points(ribbon->getColors()))
        expectNear(color, OSG::Pnt3f(1, 0, 0));
    EXPECT_EQ(integrals(ribbon->getIndices()), (std::vector<OSG::UInt32>{0, 1, 2, 3}));
    EXPECT_EQ(integrals(ribbon->getTypes()), (std::vector<OSG::UInt32>{GL_QUAD_STRIP}));
    EXPECT_EQ(integrals(ribbon->getLengths()), (std::vector<OSG::UInt32>{4}));
    EXPECT_TRUE(dynamic_cast<OSG::SimpleMaterial*>(ribbon->getMaterial()));
}

TEST(Ribbon, CornersUseTheBisectorAndPerPointValues)
{
    OSG::NodeRecPtr node = OSGU::makeRibbon({OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(1, 0, 1)},
                                            {red, green, red}, {OSG::Vec3f(0, 2, 0)}, 2);
    OSG::Geometry* ribbon = geometryOf(node);
    ASSERT_TRUE(ribbon);
    const std::vector<OSG::Pnt3f> positions = points(ribbon->getPositions());
    // At the corner the band's width lies across the average direction (1, 0, 1).
    const OSG::Vec3f across = positions[3] - positions[2];
    EXPECT_NEAR(across.dot(OSG::Vec3f(1, 0, 1)), 0.0f, 1e-5f);
    // The width at the corner stays 2; a full mitre of this right angle would stretch it to about
    // 2.83.
    EXPECT_NEAR(across.length(), 2.0f, 1e-5f);
    // Vertex 2 is the first of the second point, which is green.
    expectNear(points(ribbon->getColors())[2], OSG::Pnt3f(0, 1, 0));
    expectNear(vectors(ribbon->getNormals())[5], OSG::Vec3f(0, 1, 0)); // normalised
}

TEST(Ribbon, DegenerateInputGivesNoNode)
{
    const std::vector<OSG::Pnt3f> two = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0)};
    EXPECT_FALSE(OSGU::makeRibbon({OSG::Pnt3f(0, 0, 0)}, {red}, {OSG::Vec3f(0, 1, 0)}, 1));
    // The capture starts after the one-point call, so the count below covers just the missing
    // colour and the missing normal.
    VyrTest::LogCapture log;
    EXPECT_FALSE(OSGU::makeRibbon(two, {}, {OSG::Vec3f(0, 1, 0)}, 1));
    EXPECT_FALSE(OSGU::makeRibbon(two, {red}, {}, 1));
    EXPECT_EQ(log.count("OSGU::makeRibbon: A ribbon needs at least one colour and one normal."), 2u);
}

TEST(Tube, StraightTube)
{
    OSG::NodeRecPtr node = OSGU::makeTube({OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(2, 0, 0)}, {red, green}, 1, 4);
    OSG::Geometry* tube = geometryOf(node);
    ASSERT_TRUE(tube);
    const std::vector<OSG::Pnt3f> positions = points(tube->getPositions());
    // Two points with four sides each make 8 vertices; side j of point i is vertex 4i + j.
    ASSERT_EQ(positions.size(), 8u);
    // The first side starts at (0, -1, 0), the vector getPerpendicularVector is tested to give for
    // the x direction.
    expectNear(positions[0], OSG::Pnt3f(0, -1, 0));
    expectNear(positions[4], OSG::Pnt3f(2, -1, 0));
    expectNear(vectors(tube->getNormals())[0], OSG::Vec3f(0, -1, 0));
    // The strip alternates between the two rings and repeats the first pair, 0 and 4, to close the
    // tube: 2 * (4 + 1) = 10 indices.
    EXPECT_EQ(integrals(tube->getIndices()), (std::vector<OSG::UInt32>{0, 4, 1, 5, 2, 6, 3, 7, 0, 4}));
    EXPECT_EQ(integrals(tube->getLengths()), (std::vector<OSG::UInt32>{10}));
    EXPECT_EQ(integrals(tube->getTypes()), (std::vector<OSG::UInt32>{GL_QUAD_STRIP}));
    expectNear(points(tube->getColors())[5], OSG::Pnt3f(0, 1, 0));
}

TEST(Tube, FewColoursGoToTheMaterial)
{
    const std::vector<OSG::Pnt3f> three = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(2, 1, 0)};
    // Two colours for three points are too few for a colour at each point, so the first one,
    // green, becomes the material's and no colour array is made.
    OSG::NodeRecPtr colouredNode = OSGU::makeTube(three, {green, red}, 0.5f, 6);
    OSG::Geometry* coloured = geometryOf(colouredNode);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->getColors(), nullptr);
    auto* material = dynamic_cast<OSG::SimpleMaterial*>(coloured->getMaterial());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getDiffuse(), green);
    // Three points make two segments with a strip each, of 2 * (6 + 1) = 14 indices.
    EXPECT_EQ(integrals(coloured->getLengths()), (std::vector<OSG::UInt32>{14, 14}));

    OSG::NodeRecPtr plainNode = OSGU::makeTube(three, {}, 0.5f, 6);
    OSG::Geometry* plain = geometryOf(plainNode);
    ASSERT_TRUE(plain);
    // Without any colour the material keeps its default, read here from a fresh one.
    EXPECT_EQ(dynamic_cast<OSG::SimpleMaterial*>(plain->getMaterial())->getDiffuse(),
              OSG::SimpleMaterial::create()->getDiffuse());
}

TEST(Tube, RingsAreMitredAtABend)
{
    const std::vector<OSG::Pnt3f> bend = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(4, 0, 0), OSG::Pnt3f(4, 4, 0)};
    OSG::NodeRecPtr node = OSGU::makeTube(bend, {}, 1, 8);
    OSG::Geometry* tube = geometryOf(node);
    ASSERT_TRUE(tube);
    const std::vector<OSG::Pnt3f> positions = points(tube->getPositions());
    // The directions (1, 0, 0) and (0, 1, 0) add up to (1, 1, 0); dividing by its length, the root
    // of 2, makes it a unit vector.
    const OSG::Vec3f bisector = OSG::Vec3f(1, 1, 0) * (1 / std::sqrt(2.0f));
    for (int j = 0; j < 8; ++j) {
        const OSG::Pnt3f& first = positions[j];
        // With 8 sides the corner's ring starts at vertex 8, and equal j means the same line along
        // the tube.
        const OSG::Pnt3f& middle = positions[8 + j];
        // On the bisecting plane through the corner ...
        EXPECT_NEAR((middle - bend[1]).dot(bisector), 0.0f, 1e-4f);
        // ... and carried straight along the first segment.
        EXPECT_NEAR(middle[1], first[1], 1e-5f);
        // The first segment runs along x, so y and z stay and only x gives way: a vertex at y = 1
        // must lie at x = 3 for (x - 4) + y to be 0.
        EXPECT_NEAR(middle[2], first[2], 1e-5f);
    }
}

TEST(Tube, DegenerateInputGivesNoNode)
{
    const std::vector<OSG::Pnt3f> two = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0)};
    EXPECT_FALSE(OSGU::makeTube({OSG::Pnt3f(0, 0, 0)}, {}, 1, 4));
    VyrTest::LogCapture log;
    EXPECT_FALSE(OSGU::makeTube(two, {}, 1, 0));
    EXPECT_TRUE(log.contains("OSGU::makeTube: A tube needs at least one side."));
    // Turning back on itself, and a zero-length segment: the rings cannot be carried on.
    EXPECT_FALSE(OSGU::makeTube({OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(0, 0, 0)}, {}, 1, 4));
    // A full turn back makes the two directions cancel out, and a segment of no length has no
    // direction; both are refused with the same message.
    EXPECT_FALSE(OSGU::makeTube({OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(1, 0, 0)}, {}, 1, 4));
    EXPECT_EQ(log.count("OSGU::makeTube: The polyline turns back on itself"), 2u);
}

} // namespace
