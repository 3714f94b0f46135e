// The shape makers: sizes, bounding boxes, outward normals with matching winding, the
// plane's exact layout, and refused parameters.
#include "GeoTestUtil.h"

#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace OSG;
using OSGTest::near;

namespace
{

// Checks the shape makers against tables of expected results. An entry of the first table pairs a
// maker call with its vertex and triangle counts, its box and a function that gives a point inside
// the shape; one parameterized test builds the geometry and compares sizes, box or radius, normals
// and winding with the entry. A second table lists calls that must be refused, giving null and one
// warning. Further tests fix the sphere's subdivision counts, the plane's exact vertex and index
// order, and who owns a geometry made inside a node.
struct MakerCase
{
    const char*                         name;
    // A callable instead of a finished geometry, so that the shape is made when its test runs and
    // not while the static table is being set up.
    std::function<GeometryTransitPtr()> make;
    UInt32                              vertices;
    UInt32                              triangles; // with area
    // For the spheres only max[0] is read, as the radius; the other shapes compare both corners.
    Pnt3f                               min, max;
    // A point inside the shape near `p`: the normal at p points away from it.
    std::function<Pnt3f(const Pnt3f& p)> inside;
};

// GoogleTest finds this overload through the argument's type and prints the name in its messages.
// Without it the struct would appear as raw bytes.
void PrintTo(const MakerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves the shapes centred on the origin whose surface faces away from it. The argument is
// ignored but needed to match the signature of `inside`.
Pnt3f origin(const Pnt3f&)
{
    return Pnt3f(0, 0, 0);
}

// Keeps x and y, so that for a point on the plane the difference p - inside(p) is (0, 0, 1),
// straight along the expected normal.
Pnt3f belowPlane(const Pnt3f& p)
{
    return Pnt3f(p[0], p[1], -1);
}

// The centre of a torus tube of major radius 2 around z.
Pnt3f tubeCentre(const Pnt3f& p)
{
    // Dropping z leaves the direction from the axis, which is scaled to the major radius: (2.5, 0,
    // 0) gives the centre (2, 0, 0). A point on the axis would have no direction, but a tube of
    // radius 0.5 does not reach it.
    Vec3f r(p[0], p[1], 0);
    r.normalize();
    return Pnt3f(0, 0, 0) + r * 2.f;
}

const Real32 SQ = std::sqrt(0.5f);

// Counts follow from the grids. The plane has (4+1)*(3+1) = 20 vertices and 4*3*2 = 24 triangles.
// The box has separate vertices per face, 2*(2*3 + 3*4 + 2*4) = 52. An eight-sided cap adds 8
// vertices and 6 triangles. The torus repeats its seam in both directions, hence 17*13. The
// lat-long sphere has 5*9 = 45 vertices, and 2*8 of its 64 triangles collapse at the poles and are
// subtracted.
const MakerCase makerCases[] = {
    {"Plane", [] { return makePlaneGeo(2, 1, 4, 3); }, 20, 24, Pnt3f(-1, -0.5f, 0), Pnt3f(1, 0.5f, 0), belowPlane},
    {"Box", [] { return makeBoxGeo(2, 3, 4, 1, 2, 3); }, 52, 2 * (4 + 12 + 6), Pnt3f(-1, -1.5f, -2), Pnt3f(1, 1.5f, 2),
     origin},
    {"Cone", [] { return makeConeGeo(2, 1, 8, true, true); }, 25, 8 + 6, Pnt3f(-1, -1, -1), Pnt3f(1, 1, 1), origin},
    {"ConeSideOnly", [] { return makeConeGeo(2, 1, 8, true, false); }, 17, 8, Pnt3f(-1, -1, -1), Pnt3f(1, 1, 1),
     origin},
    {"ConeBottomOnly", [] { return makeConeGeo(2, 1, 4, false, true); }, 4, 2, Pnt3f(-1, -1, -1), Pnt3f(1, -1, 1),
     origin},
    {"Cylinder", [] { return makeCylinderGeo(2, 1, 8, true, true, true); }, 34, 16 + 12, Pnt3f(-1, -1, -1),
     Pnt3f(1, 1, 1), origin},
    {"CylinderNoTop", [] { return makeCylinderGeo(4, 0.5f, 4, true, false, true); }, 14, 8 + 2, Pnt3f(-0.5f, -2, -0.5f),
     Pnt3f(0.5f, 2, 0.5f), origin},
    {"Torus", [] { return makeTorusGeo(0.5f, 2, 16, 12); }, 17 * 13, 2 * 16 * 12, Pnt3f(-2.5f, -2.5f, -0.5f),
     Pnt3f(2.5f, 2.5f, 0.5f), tubeCentre},
    {"Icosahedron", [] { return makeSphereGeo(0, 1); }, 12, 20, Pnt3f(-1, -1, -1), Pnt3f(1, 1, 1), origin},
    {"SphereDepth2", [] { return makeSphereGeo(2, 1.5f); }, 162, 320, Pnt3f(-1.5f, -1.5f, -1.5f),
     Pnt3f(1.5f, 1.5f, 1.5f), origin},
    {"LatLongSphere", [] { return makeLatLongSphereGeo(4, 8, 1.5f); }, 45, 2 * 8 * 4 - 2 * 8,
     Pnt3f(-1.5f, -1.5f, -1.5f), Pnt3f(1.5f, 1.5f, 1.5f), origin},
};

class ShapeMaker : public ::testing::TestWithParam<MakerCase>
{};

// Runs once per table entry. Sizes are compared first, then the box or radius, then the vertices
// one by one, and last the triangles, whose winding is judged against the vertex normals.
TEST_P(ShapeMaker, MakesAClosedWellOrientedShape)
{
    const MakerCase& c   = GetParam();
    GeometryRecPtr   geo = c.make();
    // Makers return null for refused parameters, so this must stop the test before the pointer is
    // used.
    ASSERT_TRUE(geo != nullptr);

    EXPECT_EQ(geo->getPositions()->size(), c.vertices);
    EXPECT_EQ(geo->getNormals()->size(), c.vertices);
    EXPECT_EQ(geo->getTexCoords()->size(), c.vertices);
    EXPECT_TRUE(geo->isSingleIndex());
    // Needed beside isSingleIndex, which is also true for a geometry without any index.
    EXPECT_NE(geo->getIndices(), nullptr);
    EXPECT_EQ(geo->getMaterial(), getDefaultMaterial());
    // Rules out that the comparison above held only because both materials were null.
    ASSERT_NE(getDefaultMaterial(), nullptr);

    // The box of the positions (spheres: every position on the sphere instead).
    BoxVolume box;
    geo->adjustVolume(box);
    // Searching for "phere" matches the name whether the S is a capital or not. These shapes are
    // measured by radius because their vertices need not touch the sides of the box.
    if(std::string(c.name).find("phere") != std::string::npos || std::string(c.name) == "Icosahedron")
    {
        for(SizeT i = 0; i < geo->getPositions()->size(); ++i)
            EXPECT_NEAR((geo->getPositions()->getValue<Pnt3f>(i) - Pnt3f(0, 0, 0)).length(), c.max[0], 1e-5f);
    }
    else
    {
        EXPECT_TRUE(near(box.getMin(), c.min, 1e-5f));
        EXPECT_TRUE(near(box.getMax(), c.max, 1e-5f));
    }

    // Unit normals away from the inside, texture coordinates in [0, 1], and every
    // triangle wound counter-clockwise seen from where its normals point.
    for(SizeT i = 0; i < geo->getNormals()->size(); ++i)
    {
        const Vec3f n = geo->getNormals()->getValue<Vec3f>(i);
        const Pnt3f p = geo->getPositions()->getValue<Pnt3f>(i);
        EXPECT_NEAR(n.length(), 1.f, 1e-5f);
        // The vector from the inside point to the vertex points outwards, so a positive product
        // means the normal does too. A flipped normal gives a negative one.
        EXPECT_GT(n.dot(p - c.inside(p)), 0.f) << "vertex " << i << " at " << p << " normal " << n;
        const Vec2f t = geo->getTexCoords()->getValue<Vec2f>(i);
        EXPECT_TRUE(t[0] >= 0.f && t[0] <= 1.f && t[1] >= 0.f && t[1] <= 1.f) << t;
    }
    UInt32 triangles = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        // The cross product of two edges from corner 0 points to the side from which the corners
        // run counter-clockwise.
        Vec3f face = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
        // Collapsed triangles, such as those at the poles of the lat-long sphere, have no
        // direction to test. They are skipped before counting, so that sphere yields 64 - 16 = 48.
        if(face.length() < 1e-6f)
            continue;
        ++triangles;
        face.normalize();
        // Smooth shapes have a different normal at each corner, so the face is only required to
        // lie within 90 degrees of all three.
        for(Int32 k = 0; k < 3; ++k)
            EXPECT_GT(face.dot(it.getNormal(k)), 0.f) << "triangle " << it.getIndex() << " corner " << k;
    }
    EXPECT_EQ(triangles, c.triangles);
}

// The entry's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeMaker, ::testing::ValuesIn(makerCases),
                         [](const ::testing::TestParamInfo<MakerCase>& p) { return std::string(p.param.name); });

TEST(SphereMaker, EachLevelSplitsEveryTriangleInFour)
{
    for(UInt16 depth = 0; depth <= 4; ++depth)
    {
        GeometryRecPtr geo  = makeSphereGeo(depth, 1);
        // Four to the power of depth. At depth 2 it is 16, giving 162 vertices and 960 indices.
        // The vertex count holds only if neighbouring triangles share the vertices on their common
        // edges.
        const UInt32   four = 1u << (2 * depth);
        EXPECT_EQ(geo->getPositions()->size(), 10 * four + 2) << "depth " << depth;
        EXPECT_EQ(geo->getIndices()->size(), 3 * 20 * four);
    }
}

// The 1 x 1 plane exactly as callers rely on it: swapping its second and fourth
// positions turns its four indices into the square's outline.
TEST(PlaneMaker, HasTheDocumentedLayout)
{
    GeometryRecPtr geo = makePlaneGeo(1, 1, 1, 1);
    ASSERT_TRUE(geo != nullptr);
    const Pnt3f positions[] = {Pnt3f(-.5f, -.5f, 0), Pnt3f(.5f, -.5f, 0), Pnt3f(-.5f, .5f, 0), Pnt3f(.5f, .5f, 0)};
    const Vec2f texCoords[] = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(1, 1)};
    ASSERT_EQ(geo->getPositions()->size(), 4u);
    for(UInt32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(geo->getPositions()->getValue<Pnt3f>(i), positions[i]);
        EXPECT_EQ(geo->getNormals()->getValue<Vec3f>(i), Vec3f(0, 0, 1));
        EXPECT_EQ(geo->getTexCoords()->getValue<Vec2f>(i), texCoords[i]);
    }
    // The strip alternates between the upper and the lower row: 2 and 0 are the left edge, 3 and 1
    // the right one.
    const UInt32 indices[] = {2, 0, 3, 1};
    ASSERT_EQ(geo->getIndices()->size(), 4u);
    for(UInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(geo->getIndices()->getValue<UInt32>(i), indices[i]);
    ASSERT_EQ(geo->getTypes()->size(), 1u);
    EXPECT_EQ(geo->getTypes()->getValue<UInt32>(0), UInt32(GL_TRIANGLE_STRIP));
    EXPECT_EQ(geo->getLengths()->getValue<UInt32>(0), 4u);

    GeoVectorProperty* p      = geo->getPositions();
    // Taken by value before slot 1 is overwritten; otherwise the swap would lose it.
    const Pnt3f        second = p->getValue<Pnt3f>(1);
    p->setValue(p->getValue<Pnt3f>(3), 1);
    p->setValue(second, 3);
    for(UInt32 i = 0; i < 4; ++i)
    {
        // The remainder joins the last corner to the first and closes the outline. Before the
        // swap, indices 0 and 3 were opposite corners, and the edge between them would measure
        // about 1.414.
        const Vec3f edge = p->getValue<Pnt3f>(indices[(i + 1) % 4]) - p->getValue<Pnt3f>(indices[i]);
        EXPECT_NEAR(edge.length(), 1.f, 1e-6f) << "outline edge " << i;
    }
}

TEST(PlaneMaker, RowsAreStripsFromTheBottomUp)
{
    GeometryRecPtr geo = makePlaneGeo(2, 4, 2, 2);
    ASSERT_EQ(geo->getTypes()->size(), 2u);
    // Three vertices per row: 0 to 2 at the bottom, 3 to 5 in the middle, 6 to 8 on top. A strip
    // pairs a vertex with the one below it, so the first starts 3, 0 and the second 6, 3.
    const UInt32 indices[] = {3, 0, 4, 1, 5, 2, 6, 3, 7, 4, 8, 5};
    for(UInt32 i = 0; i < 12; ++i)
        EXPECT_EQ(geo->getIndices()->getValue<UInt32>(i), indices[i]);
    EXPECT_EQ(geo->getLengths()->getValue<UInt32>(1), 6u);
    EXPECT_TRUE(near(geo->getPositions()->getValue<Pnt3f>(0), Pnt3f(-1, -2, 0)));
    // Vertex 5 ends the middle row, so it lies at the right edge at half height, with texture
    // coordinates (1, 0.5).
    EXPECT_TRUE(near(geo->getPositions()->getValue<Pnt3f>(5), Pnt3f(1, 0, 0)));
    EXPECT_TRUE(near(geo->getTexCoords()->getValue<Vec2f>(5), Vec2f(1, 0.5f)));
}

TEST(ShapeMakers, NodesCarryTheGeometry)
{
    const std::function<NodeTransitPtr()> makers[] = {
        [] { return makePlane(1, 1, 1, 1); },         [] { return makeBox(1, 1, 1, 1, 1, 1); },
        [] { return makeCone(1, 1, 3, true, true); }, [] { return makeCylinder(1, 1, 3, true, true, true); },
        [] { return makeTorus(1, 2, 3, 3); },         [] { return makeSphere(1, 1); },
        [] { return makeLatLongSphere(2, 3, 1); }};
    for(const auto& make : makers)
    {
        NodeRecPtr node = make();
        ASSERT_TRUE(node != nullptr);
        Geometry* geo = dynamic_cast<Geometry*>(node->getCore());
        ASSERT_NE(geo, nullptr);
        EXPECT_FALSE(node->getVolume().isEmpty());
        // The node's core is the only counted reference, so the maker kept none of its own. The
        // raw pointer here does not count.
        EXPECT_EQ(geo->getRefCount(), 1);
    }
}

// Uses the node makers, so that a refusal must come through as a null node and not as a node
// without a core.
struct InvalidCase
{
    const char*                     name;
    std::function<NodeTransitPtr()> make;
};

// Several entries sit just under the smallest accepted count: two sides for cone and torus, one
// band or two steps for the lat-long sphere, where NodesCarryTheGeometry succeeds with three, two
// and three. PlaneTooFine would need 65536 * 65536 vertices, one more than a 32-bit number can
// hold.
const InvalidCase invalidCases[] = {
    {"PlaneNoHor", [] { return makePlane(1, 1, 0, 1); }},
    {"PlaneNoVert", [] { return makePlane(1, 1, 1, 0); }},
    {"PlaneZeroSize", [] { return makePlane(0, 1, 1, 1); }},
    {"PlaneTooFine", [] { return makePlane(1, 1, 65535, 65535); }},
    {"BoxNoDepth", [] { return makeBox(1, 1, 1, 1, 1, 0); }},
    {"BoxNegativeSize", [] { return makeBox(1, -1, 1, 1, 1, 1); }},
    {"ConeTwoSides", [] { return makeCone(1, 1, 2, true, true); }},
    {"ConeZeroRadius", [] { return makeCone(1, 0, 8, true, true); }},
    {"ConeZeroHeight", [] { return makeCone(0, 1, 8, true, true); }},
    {"CylinderNoSides", [] { return makeCylinder(1, 1, 0, true, true, true); }},
    {"CylinderNegativeRadius", [] { return makeCylinder(1, -1, 8, true, true, true); }},
    {"TorusTwoSides", [] { return makeTorus(1, 2, 2, 8); }},
    {"TorusNoRings", [] { return makeTorus(1, 2, 8, 0); }},
    {"TorusZeroInnerRadius", [] { return makeTorus(0, 2, 8, 8); }},
    {"SphereZeroRadius", [] { return makeSphere(2, 0); }},
    {"SphereTooDeep", [] { return makeSphere(100, 1); }},
    {"LatLongOneBand", [] { return makeLatLongSphere(1, 8, 1); }},
    {"LatLongTwoSteps", [] { return makeLatLongSphere(4, 2, 1); }},
    {"LatLongNegativeRadius", [] { return makeLatLongSphere(4, 8, -1); }},
};

void PrintTo(const InvalidCase& c, std::ostream* os)
{
    *os << c.name;
}

class InvalidShape : public ::testing::TestWithParam<InvalidCase>
{};

TEST_P(InvalidShape, GivesNullAndAWarning)
{
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    NodeRecPtr                    node = GetParam().make();
    osgLog().flushMessage();
    EXPECT_TRUE(node == nullptr);
    // Exactly one message: the node maker must not add a second warning to that of the refused
    // shape.
    ASSERT_EQ(log.pieces().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(log.pieces()[0].rfind("WARNING", 0), 0u) << log.pieces()[0];
}

INSTANTIATE_TEST_SUITE_P(Parameters, InvalidShape, ::testing::ValuesIn(invalidCases),
                         [](const ::testing::TestParamInfo<InvalidCase>& p) { return std::string(p.param.name); });

// Counts from the dialogs arrive cut to 16 bits (70000 becomes 4464), which is a
// valid count.
TEST(ShapeMakers, SixteenBitCountsAreTakenAsGiven)
{
    // 70000 - 65536 = 4464. The explicit cast makes the cut visible and keeps the call free of a
    // narrowing warning.
    GeometryRecPtr geo = makeTorusGeo(0.1f, 1, UInt16(70000), 3);
    ASSERT_TRUE(geo != nullptr);
    // One vertex more than the count in both directions because the seams are repeated: 4465 * 4 =
    // 17860.
    EXPECT_EQ(geo->getPositions()->size(), (4464u + 1) * 4);
}

} // namespace
