// Spheres, axes and labelled cube faces.

#include "OSGUMarkerMakers.h"
#include "OSGUMatrixHelpers.h"
#include "OSGUNodeHelpers.h"

#include "GeometryTestUtil.h"

#include "OSGBoxVolume.h"
#include "OSGMaterialGroup.h"
#include "OSGMultiPassMaterial.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace OSGUTest;

namespace {

// Builds each marker node and checks it by reading back its core, material, child count and
// world-space bounds; nothing is drawn. The helpers reduce a node to one comparable value: its box
// in the world, its diffuse colour, or the direction a label faces. The tests walk the graph by
// child index, so they also fix the order in which the makers add their children.
void worldBounds(OSG::Node* node, OSG::Pnt3f& low, OSG::Pnt3f& high)
{
    OSG::BoxVolume volume;
    node->getWorldVolume(volume);
    volume.getBounds(low, high);
}

// The diffuse colour of the node's material group (the depth-tested pass of a see-through one).
OSG::Color3f groupColor(OSG::Node* node)
{
    // A core other than a material group gives a null group and ends in the fallback colour below;
    // the node itself must not be null.
    OSG::MaterialGroup* group = dynamic_cast<OSG::MaterialGroup*>(node->getCore());
    OSG::Material* material = group ? group->getMaterial() : nullptr;
    if (OSG::MultiPassMaterial* passes = dynamic_cast<OSG::MultiPassMaterial*>(material))
        material = passes->getMaterials(1);
    OSG::SimpleMaterial* simple = dynamic_cast<OSG::SimpleMaterial*>(material);
    // No real colour has negative channels, so a missing group or another kind of material fails
    // the comparison instead of crashing the test.
    return simple ? simple->getDiffuse() : OSG::Color3f(-1, -1, -1);
}

// Where the label's plane (facing +z in its own frame) faces in the world.
OSG::Vec3f labelFacing(OSG::Node* label)
{
    // The plane lies two levels below the label node. A maker that adds or drops a level in
    // between breaks this path.
    OSG::Node* plane = label->getChild(0)->getChild(0);
    OSG::Vec3f facing;
    // Multiplying a vector, unlike a point, leaves out the translation, so only the turn of the
    // label counts.
    plane->getToWorld().mult(OSG::Vec3f(0, 0, 1), facing);
    return facing;
}

} // namespace

TEST(Spheres, ColouredSphereUnderItsMaterial)
{
    for (const bool xray : {false, true}) {
        OSG::NodeRecPtr sphere = OSGU::makeColoredSphereNode(2, 0.5f, OSG::Color3f(0, 0, 1), xray);
        expectNear(groupColor(sphere), OSG::Color3f(0, 0, 1));
        OSG::MaterialGroup* group = static_cast<OSG::MaterialGroup*>(sphere->getCore());
        // The kind of material must follow the flag both ways: several passes with xray, a single
        // material without.
        EXPECT_EQ(dynamic_cast<OSG::MultiPassMaterial*>(group->getMaterial()) != nullptr, xray);
        ASSERT_EQ(sphere->getNChildren(), 1u);
        OSG::Pnt3f low, high;
        worldBounds(sphere, low, high);
        // The wide tolerance allows for tessellation, as a sphere made of triangles need not reach
        // its full radius along y.
        EXPECT_NEAR(high[1], 0.5f, 0.05f);
    }
}

TEST(Spheres, TransparentSphereMovesItsPositionsOnlyForARealOffset)
{
    // The reference uses the same two arguments as the spheres below, so vertices can be compared
    // index by index. The temporary node lives until the end of this statement, and the positions
    // are in a vector by then.
    const std::vector<OSG::Pnt3f> plain =
        points(static_cast<OSG::Geometry*>(OSG::NodeRecPtr(OSG::makeSphere(1, 1))->getCore())->getPositions());
    struct Case
    {
        OSG::Vec3f offset;
        float shift;
    };
    // An offset of 1e-7 is expected to count as none, hence shift 0, while an offset of 1 must
    // lift each vertex by 1 in y.
    for (const Case& c : {Case{OSG::Vec3f(0, 1e-7f, 0), 0.f}, Case{OSG::Vec3f(0, 1, 0), 1.f}}) {
        OSG::NodeRecPtr sphere = OSGU::makeTransparentSphereNode(1, 1, OSG::Color3f(1, 0, 0), 0.4f, c.offset);
        // Here the node carries the geometry itself and the material hangs on it, with no material
        // group as in the coloured sphere.
        OSG::Geometry* geometry = dynamic_cast<OSG::Geometry*>(sphere->getCore());
        ASSERT_NE(geometry, nullptr);
        OSG::SimpleMaterial* material = dynamic_cast<OSG::SimpleMaterial*>(geometry->getMaterial());
        ASSERT_NE(material, nullptr);
        EXPECT_FLOAT_EQ(material->getTransparency(), 0.4f);
        expectNear(material->getDiffuse(), OSG::Color3f(1, 0, 0));
        const std::vector<OSG::Pnt3f> moved = points(geometry->getPositions());
        ASSERT_EQ(moved.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            expectNear(moved[i], plain[i] + OSG::Vec3f(0, c.shift, 0));
    }
}

TEST(Axes, CoordinateAxesAreRedGreenBlueArrowsFromTheOrigin)
{
    OSG::NodeRecPtr axes = OSGU::makeCoordinateAxes(1, false);
    // Child 0 is the dark grey piece at the origin; the x, y and z arrows follow as children 1 to
    // 3.
    ASSERT_EQ(axes->getNChildren(), 4u);
    expectNear(groupColor(axes->getChild(0)), OSG::Color3f(0.2f, 0.2f, 0.2f));
    OSG::Pnt3f low, high;
    worldBounds(axes->getChild(0), low, high);
    EXPECT_NEAR(high[0], 0.15f, 1e-4f);

    const char* names[] = {"xAxis", "yAxis", "zAxis"};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(names[axis]);
        OSG::Node* node = axes->getChild(axis + 1);
        EXPECT_EQ(OSGU::getNodeName(node), names[axis]);
        // Setting the channel with the axis number gives red for 0, green for 1 and blue for 2.
        OSG::Color3f color(0, 0, 0);
        color[axis] = 1;
        expectNear(groupColor(node->getChild(0)), color);
        // The tip lies at 1 along the axis; the head is 0.15 wide across it.
        worldBounds(node, low, high);
        EXPECT_NEAR(high[axis], 1.f, 1e-4f);
        EXPECT_NEAR(low[axis], 0.f, 1e-4f);
        // The modulo picks a direction across the arrow: y for x, z for y, and x again for z.
        EXPECT_NEAR(high[(axis + 1) % 3], 0.15f, 1e-4f);
    }
}

TEST(Axes, InvalidAxisThrows)
{
    // These are the values just outside the valid range 0 to 2.
    for (const int axis : {-1, 3}) {
        // The exception is caught by hand so that its text can be checked as well as its type.
        try {
            OSGU::makeAxisNode(1, 0.1f, axis, "bad", false);
            ADD_FAILURE() << "axis " << axis << " accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "invalid axis");
        }
        EXPECT_THROW(OSGU::makeLabeledAxisNode(1, axis, "bad", 0, false, false, "X", 0), std::logic_error);
    }
    OSG::NodeRecPtr unnamed = OSGU::makeAxisNode(1, 0.1f, 1, "", true);
    EXPECT_EQ(OSGU::getNodeName(unnamed), "");
}

TEST(LabeledAxes, LabelsFaceOutOfTheCubeAtTheFaceCentre)
{
    for (int axis = 0; axis < 3; ++axis)
        for (const bool farSide : {false, true}) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << (farSide ? ", far side" : ""));
            OSG::NodeRecPtr node = OSGU::makeLabeledAxisNode(2, axis, "face", 0, farSide, false, "X", 0.3f);
            EXPECT_EQ(OSGU::getNodeName(node), "face");
            ASSERT_EQ(node->getNChildren(), 1u);
            // A cube of edge 2 has its centre at (1, 1, 1). Replacing the coordinate along the
            // axis moves that to a face: for axis 0, (0, 1, 1) on the near side and (2, 1, 1) on
            // the far side.
            OSG::Pnt3f centre(1, 1, 1);
            centre[axis] = farSide ? 2.f : 0.f;
            expectNear(OSGU::getMatrixTranslation(static_cast<OSG::Transform*>(node->getCore())->getMatrix()), centre);
            OSG::Vec3f outward(0, 0, 0);
            outward[axis] = farSide ? 1.f : -1.f;
            expectNear(labelFacing(node->getChild(0)), outward);
        }
}

TEST(LabeledAxes, FarFaceOfZWithoutTurnAndDoubleSidedLabels)
{
    OSG::NodeRecPtr node = OSGU::makeLabeledAxisNode(1, 2, "z", 0.2f, true, true, "Z", 0);
    OSG::Matrix expected;
    expected.setTranslate(0.5f, 0.5f, 1.f);
    // The whole matrix is compared, not just its translation: a label already faces +z, so the far
    // z face must bring no rotation.
    EXPECT_TRUE(static_cast<OSG::Transform*>(node->getCore())->getMatrix().equals(expected, 1e-5f));
    ASSERT_EQ(node->getNChildren(), 2u);
    // One label faces out, the other in: the text reads from both sides.
    expectNear(labelFacing(node->getChild(0)), OSG::Vec3f(0, 0, 1));
    expectNear(labelFacing(node->getChild(1)), OSG::Vec3f(0, 0, -1));
}
