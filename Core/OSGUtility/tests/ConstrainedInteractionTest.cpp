// Constrained interactions: pointer rays built from pixel positions move a handle along an axis, in
// a plane or around an axis by the amount the rays give.

#include "OSGUConstrainedInteractionAccumulation.h"
#include "OSGUConstrainedRotateInteraction.h"
#include "OSGUConstrainedTranslateInteraction.h"
#include "OSGUNodeHelpers.h"

#include "GeometryTestUtil.h"
#include "GLTestScenes.h"
#include "LogCapture.h"

#include "OSGGroup.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OSGUTest;
using OSGTest::makeUnlitQuad;

namespace {

// A 200 x 200 window whose camera stands at (0, 0, 10) looking down -z with a field of view of 90
// degrees: in the plane z = 0 a pixel is 0.1 units, pixel (100, 100) looks at the origin, x grows to
// the right and y upwards (pixel rows count down). The handles hang under `moved`, the transform
// node the interactions move.
class InteractionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OSG::TransformRecPtr beaconCore = OSG::Transform::create();
        OSG::Matrix matrix;
        matrix.setTranslate(0.f, 0.f, 10.f);
        beaconCore->setMatrix(matrix);
        beacon = nodeWith(beaconCore);
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(Pi / 2);
        camera->setNear(0.5f);
        camera->setFar(100.f);
        viewport = OSG::Viewport::create();
        viewport->setCamera(camera);
        window = OSG::PassiveWindow::create();
        window->resize(200, 200);
        window->addPort(viewport);

        scene = nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
        moved = nodeWith(OSG::TransformRecPtr(OSG::Transform::create()), scene);
    }

    // A handle quad of edge 1 centred at (x, y, z).
    static OSG::NodeRecPtr handleAt(float x, float y, float z)
    {
        return makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, z);
    }

    // The interaction's switch node hung under the moved node.
    template <class Interaction>
    Interaction* hang(Interaction* interaction)
    {
        moved->addChild(interaction->getNode());
        return interaction;
    }

    OSG::Vec3f movedTranslation() const
    {
        const OSG::Matrix& m = static_cast<OSG::Transform*>(moved->getCore())->getMatrix();
        return OSG::Vec3f(m[3][0], m[3][1], m[3][2]);
    }

    OSG::NodeRecPtr beacon;
    OSG::ViewportRecPtr viewport;
    OSG::PassiveWindowRecPtr window;
    OSG::NodeRecPtr scene;
    OSG::NodeRecPtr moved;
};

// The angle of a rotation about `axis` (negative when it turns the other way).
float angleAbout(const OSG::Quaternion& rotation, const OSG::Vec3f& axis)
{
    OSG::Vec3f rotationAxis;
    float angle = 0.f;
    rotation.getValueAsAxisRad(rotationAxis, angle);
    return rotationAxis.dot(axis) < 0.f ? -angle : angle;
}

// An interaction that counts its destruction.
class CountedInteraction : public OSGU::ConstrainedTranslateInteraction
{
public:
    explicit CountedInteraction(int* destroyed)
        : ConstrainedTranslateInteraction(OSG::NodeRecPtr(OSG::Node::create()), nullptr, nullptr, OSG::Plane(), 0)
        , m_destroyed(destroyed)
    {}
    ~CountedInteraction() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

} // namespace

TEST_F(InteractionTest, TranslateAlongAnAxisFollowsThePointer)
{
    OSGU::ConstrainedInteractionAccumulation accumulation(moved);
    auto* alongX = hang(new OSGU::ConstrainedTranslateInteraction(handleAt(0, 0, 0), nullptr, "x",
                                                                  OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1));
    accumulation.add(alongX, true);

    ASSERT_TRUE(accumulation.beginDrag(100, 100, viewport, scene));
    // The first step takes the point under the pointer; the handle then keeps it there.
    EXPECT_TRUE(accumulation.drag(100, 100, viewport, nullptr));
    expectNear(alongX->getTranslation(), OSG::Vec3f(0, 0, 0));
    EXPECT_TRUE(accumulation.drag(130, 100, viewport, nullptr));
    expectNear(alongX->getTranslation(), OSG::Vec3f(3, 0, 0), 1e-4f);
    accumulation.updateTransformMatrix();
    expectNear(movedTranslation(), OSG::Vec3f(3, 0, 0), 1e-4f);

    // Only what the handle has not made yet: it moved with its transform node.
    EXPECT_TRUE(accumulation.drag(150, 100, viewport, nullptr));
    expectNear(alongX->getTranslation(), OSG::Vec3f(2, 0, 0), 1e-4f);
    accumulation.updateTransformMatrix();
    expectNear(movedTranslation(), OSG::Vec3f(5, 0, 0), 1e-4f);

    EXPECT_TRUE(accumulation.endDrag());
    expectNear(alongX->getTranslation(), OSG::Vec3f(0, 0, 0));
    accumulation.updateTransformMatrix();
    expectNear(movedTranslation(), OSG::Vec3f(5, 0, 0), 1e-4f);
}

TEST_F(InteractionTest, TranslateInAPlaneFollowsThePointer)
{
    OSGU::ConstrainedTranslateInteraction inPlane(handleAt(0, 0, 0), nullptr, nullptr,
                                                  OSG::Plane(OSG::Vec3f(0, 0, 1), 0.f), 0);
    hang(&inPlane);
    ASSERT_TRUE(inPlane.beginDrag(100, 100, viewport, scene));
    EXPECT_TRUE(inPlane.drag(100, 100, viewport, nullptr));
    EXPECT_TRUE(inPlane.drag(130, 120, viewport, nullptr));
    expectNear(inPlane.getTranslation(), OSG::Vec3f(3, -2, 0), 1e-4f);
}

TEST_F(InteractionTest, RaysNearlyParallelToTheConstraintEndTheDrag)
{
    struct Case
    {
        const char* what;
        OSG::Vec3f normal;
        OSG::Int32 mode;
        const char* message;
    };
    const Case cases[] = {
        {"along the view", OSG::Vec3f(0, 0, 1), 1, "nearly parallel to the line"},
        {"plane seen edge-on", OSG::Vec3f(1, 0, 0), 0, "nearly parallel to the plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OSG::NodeRecPtr holder = nodeWith(OSG::TransformRecPtr(OSG::Transform::create()), scene);
        OSGU::ConstrainedTranslateInteraction interaction(handleAt(0, 0, 0), nullptr, nullptr,
                                                          OSG::Plane(c.normal, 0.f), c.mode);
        holder->addChild(interaction.getNode());
        ASSERT_TRUE(interaction.beginDrag(100, 100, viewport, scene));
        VyrTest::LogCapture log;
        EXPECT_FALSE(interaction.drag(100, 105, viewport, nullptr)); // within 3 degrees of the view axis
        EXPECT_TRUE(log.contains(c.message));
        expectNear(interaction.getTranslation(), OSG::Vec3f(0, 0, 0));
        // The drag is over: later moves do nothing.
        EXPECT_FALSE(interaction.drag(120, 100, viewport, nullptr));
        scene->subChild(holder);
    }
}

TEST_F(InteractionTest, PlanarRotationFollowsThePointerAroundTheAxis)
{
    OSGU::ConstrainedInteractionAccumulation accumulation(moved);
    auto* aroundZ = hang(new OSGU::ConstrainedRotateInteraction(handleAt(3, 0, 0), nullptr, nullptr, 2));
    accumulation.add(aroundZ, true);

    ASSERT_TRUE(accumulation.beginDrag(130, 100, viewport, scene)); // grabs (3, 0, 0)
    // From (3, 0, 0) to (0, 4, 0): a quarter turn counter-clockwise.
    EXPECT_TRUE(accumulation.drag(100, 60, viewport, nullptr));
    EXPECT_NEAR(angleAbout(aroundZ->getRotation(), OSG::Vec3f(0, 0, 1)), Pi / 2, 1e-3f);
    OSG::Quaternion total;
    accumulation.updateTransformMatrix(nullptr, &total);
    EXPECT_NEAR(angleAbout(total, OSG::Vec3f(0, 0, 1)), Pi / 2, 1e-3f);

    // Each step is the increment since the step before.
    EXPECT_TRUE(accumulation.drag(60, 100, viewport, nullptr));
    EXPECT_NEAR(angleAbout(aroundZ->getRotation(), OSG::Vec3f(0, 0, 1)), Pi / 2, 1e-3f);
    accumulation.updateTransformMatrix(nullptr, &total);
    EXPECT_NEAR(angleAbout(total, OSG::Vec3f(0, 0, 1)), Pi, 1e-3f);

    accumulation.endDrag();
    EXPECT_TRUE(aroundZ->getRotation().equals(OSG::Quaternion(), 1e-6f));
}

TEST_F(InteractionTest, PlanarRotationHasADeadZoneAroundTheAxis)
{
    OSGU::ConstrainedRotateInteraction aroundZ(handleAt(3, 0, 0), nullptr, nullptr, 2);
    hang(&aroundZ);
    ASSERT_TRUE(aroundZ.beginDrag(130, 100, viewport, scene));
    // (0, 3, 0) and (1, 0, 0) lie within the grab radius 3: no turn, and such a step does not count
    // as the previous one.
    for (const int x : {100, 110}) {
        EXPECT_TRUE(aroundZ.drag(x, x == 100 ? 70 : 100, viewport, nullptr));
        EXPECT_TRUE(aroundZ.getRotation().equals(OSG::Quaternion(), 1e-6f));
    }
    EXPECT_TRUE(aroundZ.drag(100, 60, viewport, nullptr));
    EXPECT_NEAR(angleAbout(aroundZ.getRotation(), OSG::Vec3f(0, 0, 1)), Pi / 2, 1e-3f);
}

TEST_F(InteractionTest, ScaledHandlesTurnAsFarAsThePointer)
{
    // The handle's frame is scaled by 2: the quad at local (1.5, 0, 0) shows at (3, 0, 0).
    OSG::TransformRecPtr scaled = OSG::Transform::create();
    OSG::Matrix scale;
    scale.setScale(2.f);
    scaled->setMatrix(scale);
    OSG::NodeRecPtr scaledNode = nodeWith(scaled, moved);
    OSGU::ConstrainedRotateInteraction aroundZ(handleAt(1.5f, 0, 0), nullptr, nullptr, 2);
    scaledNode->addChild(aroundZ.getNode());

    ASSERT_TRUE(aroundZ.beginDrag(130, 100, viewport, scene));
    EXPECT_TRUE(aroundZ.drag(130, 70, viewport, nullptr)); // to (3, 3, 0): an eighth of a turn
    EXPECT_NEAR(angleAbout(aroundZ.getRotation(), OSG::Vec3f(0, 0, 1)), Pi / 4, 1e-3f);
}

TEST_F(InteractionTest, TangentialRotationTurnsTheGrabbedPointTowardsThePointer)
{
    // About y, seen from the side: the grabbed point (0, 0, 2) moves 2 to the right in its plane,
    // so the radius (0, 0, 2) turns to (2, 0, 2), an eighth of a turn.
    OSGU::ConstrainedRotateInteraction aroundY(handleAt(0, 0, 2), nullptr, nullptr, 1);
    hang(&aroundY);
    ASSERT_TRUE(aroundY.beginDrag(100, 100, viewport, scene));
    EXPECT_TRUE(aroundY.drag(125, 100, viewport, nullptr)); // 25 pixels are 2 units at z = 2
    EXPECT_NEAR(angleAbout(aroundY.getRotation(), OSG::Vec3f(0, 1, 0)), Pi / 4, 1e-3f);
}

TEST_F(InteractionTest, TangentialOnlyTurnsAnAxisFacingTheViewerTangentially)
{
    struct Case
    {
        bool tangentialOnly;
        float angle;
    };
    // From (3, 0, 0) to the pointer at (0, 4, 0): in the plane a quarter turn; along the tangent the
    // pointer moved 4 up, which turns the radius (3, 0, 0) to (3, 4, 0).
    const Case cases[] = {{false, Pi / 2}, {true, std::atan2(4.f, 3.f)}};
    for (const Case& c : cases) {
        OSGU::ConstrainedInteractionAccumulation accumulation(moved);
        OSGU::ConstrainedRotateInteraction aroundZ(handleAt(3, 0, 0), nullptr, nullptr, 2);
        hang(&aroundZ);
        accumulation.add(&aroundZ, false);
        accumulation.setTangentialOnly(c.tangentialOnly);
        ASSERT_TRUE(accumulation.beginDrag(130, 100, viewport, scene));
        EXPECT_TRUE(accumulation.drag(100, 60, viewport, nullptr));
        EXPECT_NEAR(angleAbout(aroundZ.getRotation(), OSG::Vec3f(0, 0, 1)), c.angle, 1e-3f);
        moved->subChild(aroundZ.getNode());
    }
}

TEST_F(InteractionTest, AnInvalidAxisNeverRotates)
{
    VyrTest::LogCapture log;
    OSGU::ConstrainedRotateInteraction noAxis(handleAt(3, 0, 0), nullptr, nullptr, 3);
    EXPECT_TRUE(log.contains("The axis index 3 is not 0, 1 or 2"));
    hang(&noAxis);
    ASSERT_TRUE(noAxis.beginDrag(130, 100, viewport, scene));
    EXPECT_TRUE(noAxis.drag(100, 70, viewport, nullptr));
    EXPECT_TRUE(noAxis.getRotation().equals(OSG::Quaternion(), 1e-6f));
}

TEST_F(InteractionTest, APlaneWithoutNormalMovesNothing)
{
    VyrTest::LogCapture log;
    OSGU::ConstrainedTranslateInteraction noNormal(handleAt(0, 0, 0), nullptr, nullptr,
                                                   OSG::Plane(OSG::Vec3f(0, 0, 0), 0.f), 1);
    EXPECT_TRUE(log.contains("The plane has no normal"));
    hang(&noNormal);
    ASSERT_TRUE(noNormal.beginDrag(100, 100, viewport, scene));
    EXPECT_FALSE(noNormal.drag(130, 100, viewport, nullptr));
    expectNear(noNormal.getTranslation(), OSG::Vec3f(0, 0, 0));
}

TEST_F(InteractionTest, HoverHighlightsTheHandle)
{
    OSGU::ConstrainedTranslateInteraction highlighted(handleAt(0, 0, 0), handleAt(0, 0, 0), "handle",
                                                      OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1);
    hang(&highlighted);
    EXPECT_EQ(OSGU::getNodeName(highlighted.getNode()), "handle");
    OSG::Switch* choice = static_cast<OSG::Switch*>(highlighted.getNode()->getCore());
    EXPECT_EQ(highlighted.updateHighlight(100, 100, viewport, scene), std::make_pair(true, true));
    EXPECT_EQ(choice->getChoice(), 1);
    EXPECT_EQ(highlighted.updateHighlight(101, 100, viewport, scene), std::make_pair(true, false));
    EXPECT_EQ(highlighted.updateHighlight(190, 10, viewport, scene), std::make_pair(false, true));
    EXPECT_EQ(choice->getChoice(), 0);

    // Without a highlighted geometry nothing is reported, but drags still start.
    OSGU::ConstrainedTranslateInteraction plain(handleAt(3, 0, 0), nullptr, nullptr,
                                                OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1);
    hang(&plain);
    EXPECT_EQ(plain.updateHighlight(130, 100, viewport, scene), std::make_pair(false, false));
    EXPECT_EQ(static_cast<OSG::Switch*>(plain.getNode()->getCore())->getChoice(), 0);
    EXPECT_TRUE(plain.beginDrag(130, 100, viewport, scene));
}

TEST_F(InteractionTest, GeometryInFrontHidesTheHandle)
{
    OSGU::ConstrainedTranslateInteraction interaction(handleAt(0, 0, 0), nullptr, nullptr,
                                                      OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1);
    hang(&interaction);
    scene->addChild(makeUnlitQuad(OSG::Color3f(0, 1, 0), -1, -1, 1, 1, 1)); // between camera and handle
    EXPECT_FALSE(interaction.beginDrag(100, 100, viewport, scene));
    EXPECT_FALSE(interaction.drag(120, 100, viewport, nullptr));
    // Without a scene only the handle itself is tested.
    EXPECT_TRUE(interaction.beginDrag(100, 100, viewport, nullptr));
    // A pointer beside the handle misses it.
    EXPECT_FALSE(interaction.beginDrag(190, 100, viewport, nullptr));
    // No viewport: no ray, no drag.
    EXPECT_FALSE(interaction.beginDrag(100, 100, nullptr, nullptr));
}

TEST_F(InteractionTest, AccumulationGivesAStepToTheFirstInteractionThatTakesIt)
{
    OSGU::ConstrainedInteractionAccumulation accumulation(moved);
    auto* first = hang(new OSGU::ConstrainedTranslateInteraction(handleAt(0, 0, 0), nullptr, nullptr,
                                                                 OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1));
    auto* second = hang(new OSGU::ConstrainedTranslateInteraction(handleAt(0, 0, 0), nullptr, nullptr,
                                                                  OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1));
    accumulation.add(first, true);
    accumulation.add(second, true);
    EXPECT_FALSE(accumulation.drag(100, 100, viewport, nullptr)); // no drag yet
    ASSERT_TRUE(accumulation.beginDrag(100, 100, viewport, scene));
    accumulation.drag(100, 100, viewport, nullptr);
    EXPECT_TRUE(accumulation.drag(130, 100, viewport, nullptr));
    expectNear(first->getTranslation(), OSG::Vec3f(3, 0, 0), 1e-4f);
    expectNear(second->getTranslation(), OSG::Vec3f(0, 0, 0));
    OSG::Vec3f translation;
    accumulation.updateTransformMatrix(&translation);
    expectNear(translation, OSG::Vec3f(3, 0, 0), 1e-4f);
}

TEST_F(InteractionTest, TransformMatrixDropsTheScaleAndLeavesOtherCoresAlone)
{
    OSG::Matrix start;
    start.setTransform(OSG::Vec3f(1, 2, 3), OSG::Quaternion(OSG::Vec3f(0, 0, 1), 0.5f), OSG::Vec3f(2, 2, 2));
    static_cast<OSG::Transform*>(moved->getCore())->setMatrix(start);
    OSGU::ConstrainedInteractionAccumulation accumulation(moved);
    OSGU::ConstrainedTranslateInteraction idle(handleAt(0, 0, 0), nullptr, nullptr,
                                               OSG::Plane(OSG::Vec3f(1, 0, 0), 0.f), 1);
    accumulation.add(&idle, false);
    EXPECT_TRUE(accumulation.endDrag()); // no drag: nothing changes
    const OSG::Matrix result = accumulation.updateTransformMatrix();
    OSG::Matrix expected;
    expected.setTransform(OSG::Vec3f(1, 2, 3), OSG::Quaternion(OSG::Vec3f(0, 0, 1), 0.5f));
    EXPECT_TRUE(result.equals(expected, 1e-5f));
    EXPECT_TRUE(static_cast<OSG::Transform*>(moved->getCore())->getMatrix().equals(expected, 1e-5f));

    // A node without a transform: the interactions' result alone, and the node keeps its core.
    OSG::NodeRecPtr group = nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
    OSGU::ConstrainedInteractionAccumulation onGroup(group);
    OSGU::ConstrainedTranslateInteraction inPlane(handleAt(0, 0, 0), nullptr, nullptr,
                                                  OSG::Plane(OSG::Vec3f(0, 0, 1), 0.f), 0);
    onGroup.add(&inPlane, false);
    ASSERT_TRUE(onGroup.beginDrag(100, 100, viewport, nullptr));
    onGroup.drag(100, 100, viewport, nullptr);
    onGroup.drag(110, 100, viewport, nullptr);
    OSG::Matrix moveOnly;
    moveOnly.setTranslate(1.f, 0.f, 0.f);
    EXPECT_TRUE(onGroup.updateTransformMatrix().equals(moveOnly, 1e-4f));
    EXPECT_NE(dynamic_cast<OSG::Group*>(group->getCore()), nullptr);
}

TEST(InteractionAccumulation, DestroysOnlyTheInteractionsItOwns)
{
    int destroyed = 0;
    CountedInteraction borrowed(&destroyed);
    {
        OSGU::ConstrainedInteractionAccumulation accumulation(nullptr);
        accumulation.add(new CountedInteraction(&destroyed), true);
        accumulation.add(&borrowed, false);
        accumulation.add(nullptr, true);
        EXPECT_FALSE(accumulation.beginDrag(0, 0, nullptr, nullptr));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(InteractionAccumulation, RemovedInteractionsLeaveTheListAndOwnedOnesAreDestroyed)
{
    int destroyed = 0;
    CountedInteraction borrowed(&destroyed);
    auto* owned = new CountedInteraction(&destroyed);
    {
        OSGU::ConstrainedInteractionAccumulation accumulation(nullptr);
        accumulation.add(owned, true);
        accumulation.add(&borrowed, false);
        EXPECT_TRUE(accumulation.remove(owned));
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(accumulation.remove(&borrowed));
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(accumulation.remove(&borrowed));
        EXPECT_FALSE(accumulation.remove(nullptr));
    }
    // Nothing removed is destroyed a second time with the accumulation.
    EXPECT_EQ(destroyed, 1);
}
