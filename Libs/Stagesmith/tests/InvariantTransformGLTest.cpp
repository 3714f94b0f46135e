// The screen-size-invariant transform: a marker keeps its pixel size at any camera
// distance; the scale follows the camera kind, field of view, viewport and the scale
// above the node; picking and volumes use each node's scale of the last render; lasting
// conditions are logged once; sizes of zero keep the last scale.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGIntersectAction.h"
#include "OSGInvariantTransform.h"
#include "OSGOrthographicCamera.h"
#include "OSGTileCameraDecorator.h"

#include <cmath>
#include <functional>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// Multiplying by this turns degrees into radians, which the fov setters and std::tan take here.
const Real32 Deg = 3.14159265f / 180.f;

// A red quad from -half to half in x and y.
NodeTransitPtr marker(Real32 half)
{
    return makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -half, -half, half, half);
}

// A node whose core scales everything below it by s alike in all three axes. It stands in for the
// scale above the invariant node, which the stage under test has to divide out; s = 0 flattens the
// subtree.
NodeTransitPtr scaleNode(Real32 s)
{
    TransformRecPtr t = Transform::create();
    Matrix          m;
    m.setScale(s);
    t->setMatrix(m);
    return makeNodeWith(t.get());
}

// The number of red pixels along row y of the window.
int redRun(int y, int width)
{
    // Four bytes per RGBA pixel keep each row a multiple of four, so the default pack alignment
    // adds no padding and the buffer needs no slack.
    std::vector<UInt8> row(static_cast<size_t>(width) * 4);
    glReadPixels(0, y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    int count = 0;
    for(int x = 0; x < width; ++x)
    {
        // The thresholds leave room for rounding in the frame buffer: bright in red and dark in
        // green counts. Red pixels are counted wherever they lie in the row, so a second marker on
        // it would add to the result.
        if(row[x * 4] > 128 && row[x * 4 + 1] < 64)
            ++count;
    }
    return count;
}

class InvariantTransformGLTest : public RenderFixture
{
  protected:
    // The base fixture has to run first, because root exists only after it. The marker is 20 units
    // wide, which makes the expected width 20 pixels when one unit is scaled to one pixel.
    void SetUp() override
    {
        RenderFixture::SetUp();
        invariant = InvariantTransform::create();
        node      = makeNodeWith(invariant.get());
        node->addChild(marker(10.f));
        root->addChild(node);
    }

    void TearDown() override
    {
        node      = nullptr;
        invariant = nullptr;
        RenderFixture::TearDown();
    }

    // Replaces the whole matrix of the beacon, so calls do not add up: the camera ends at z =
    // distance, looking down -z at a marker in the plane z = 0. The beacon's core must be a
    // Transform, as the cast is not checked.
    void placeCamera(Real32 distance)
    {
        Matrix m;
        m.setTranslate(0.f, 0.f, distance);
        dynamic_cast<Transform*>(beacon->getCore())->setMatrix(m);
    }

    // Goes by the fixture's camera and not by the one set in the viewport, so it still works while
    // an orthographic camera is in use.
    PerspectiveCamera* perspective() { return dynamic_cast<PerspectiveCamera*>(camera.get()); }

    InvariantTransformRecPtr invariant;
    NodeRecPtr               node;
};

TEST_F(InvariantTransformGLTest, AMarkerKeepsItsPixelSizeAtAnyCameraDistance)
{
    // The distance goes up and then down, so a scale that only grew or stuck at an earlier render
    // would fail.
    for(Real32 distance : {5.f, 20.f, 3.f})
    {
        placeCamera(distance);
        render();
        EXPECT_NEAR(redRun(Size / 2, Size), 20, 1) << distance;
        // The height of the view at this distance divided by its pixels is the world size of one
        // pixel. With a field of view of 45 degrees and distance 5 that is 2 * 0.4142 * 5 / Size =
        // 4.142 / Size.
        const Real32 expected = 2.f * std::tan(22.5f * Deg) * distance / Size;
        EXPECT_NEAR(invariant->getScale(node), expected, expected * 1e-4f) << distance;
    }

    // Relative to the screen size a unit is the whole view: half a unit is half of it.
    invariant->setRelativeToScreenSize(true);
    // The 20-unit marker would now be twenty views wide, so one of 0.5 units takes its place.
    node->subChild(0u);
    node->addChild(marker(0.25f));
    render();
    EXPECT_NEAR(redRun(Size / 2, Size), Size / 2, 1);
}

TEST_F(InvariantTransformGLTest, TheScaleFollowsCameraViewportAndTheScaleAbove)
{
    OrthographicCameraRecPtr ortho = OrthographicCamera::create();
    ortho->setBeacon(beacon);
    ortho->setNear(0.1f);
    ortho->setFar(100.f);
    const Real32 t30 = std::tan(30.f * Deg), t45 = 1.f;
    // One row of the table: setup changes what differs from the fresh state, and expected is the
    // scale that getScale must then return.
    struct Case
    {
        const char*               what;
        UInt32                    width, height;
        std::function<void(void)> setup;
        Real32                    parentScale;
        Real32                    expected;
    };
    // With 60 degrees and distance 10 the view is 2 * 0.57735 * 10 = 11.547 high. Divided by 600
    // pixels this gives 0.01925, by 800 pixels 0.01443, and relative to the screen it stays
    // 11.547. Beyond 90 degrees the tangent stops at 1, giving 20 / 600 = 0.0333. A parent scale
    // of 2 halves the result to 0.00962.
    const Case cases[] = {
        {"vertical fov", 800, 600, [&] { perspective()->setFovMode(0); }, 1.f, 2.f * t30 * 10.f / 600.f},
        {"horizontal fov", 800, 600, [&] { perspective()->setFovMode(1); }, 1.f, 2.f * t30 * 10.f / 800.f},
        {"smaller side", 600, 800, [&] { perspective()->setFovMode(2); }, 1.f, 2.f * t30 * 10.f / 600.f},
        {"relative", 800, 600, [&] { invariant->setRelativeToScreenSize(true); }, 1.f, 2.f * t30 * 10.f},
        {"fov beyond 90", 800, 600, [&] { perspective()->setFov(120.f * Deg); }, 1.f, 2.f * t45 * 10.f / 600.f},
        {"scaled parent", 800, 600, [] {}, 2.f, 2.f * t30 * 10.f / 600.f / 2.f},
        {"orthographic wide", 800, 600, [&] { viewport->setCamera(ortho); }, 1.f, 10.f / 600.f},
        {"orthographic tall", 600, 800, [&] { viewport->setCamera(ortho); }, 1.f, 10.f / 600.f},
        {"orthographic sizes differ", 800, 600,
         [&] {
             // Two different sizes above zero are not supported by the scale calculation, which
             // then yields 1.
             ortho->setHorizontalSize(4.f);
             ortho->setVerticalSize(3.f);
             viewport->setCamera(ortho);
         },
         1.f, 1.f},
        {"orthographic size zero", 800, 600,
         [&] {
             ortho->setHorizontalSize(0.f);
             ortho->setVerticalSize(0.f);
             viewport->setCamera(ortho);
         },
         1.f, 0.000002f},
    };
    NodeRecPtr parent;
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh state per case: camera 10 away, 60 degrees vertical, no parent scale.
        placeCamera(10.f);
        viewport->setCamera(camera);
        perspective()->setFov(60.f * Deg);
        perspective()->setFovMode(0);
        ortho->setHorizontalSize(10.f);
        ortho->setVerticalSize(10.f);
        invariant->setRelativeToScreenSize(false);
        // The old parent leaves the scene with node still below it. Node outlives it through the
        // fixture's reference and moves to the new parent; in the first round it comes straight
        // from root.
        if(parent != nullptr)
            root->subChild(parent);
        parent = scaleNode(c.parentScale);
        parent->addChild(node);
        root->addChild(parent);
        window->resize(static_cast<int>(c.width), static_cast<int>(c.height));
        // Runs after the resets, which would otherwise overwrite what the case sets.
        c.setup();
        render();
        EXPECT_NEAR(invariant->getScale(node), c.expected, c.expected * 1e-4f);
    }
}

TEST_F(InvariantTransformGLTest, ATiledViewMeasuresInTheFullImage)
{
    TileCameraDecoratorRecPtr tile = TileCameraDecorator::create();
    tile->setDecoratee(camera);
    tile->setFullSize(800, 600);
    tile->setSize(0.25f, 0.25f, 0.5f, 0.5f);
    viewport->setCamera(tile);
    render();
    // The divisor is the height of the full image, 600, although the tile shows only half of it:
    // 4.142 / 600 = 0.0069.
    const Real32 expected = 2.f * std::tan(22.5f * Deg) * 5.f / 600.f;
    EXPECT_NEAR(invariant->getScale(node), expected, expected * 1e-4f);
}

TEST_F(InvariantTransformGLTest, ALastingConditionIsLoggedOnceNotEveryFrame)
{
    SceneGraphLogCapture log(LOG_NOTICE);
    // Three frames at 120 degrees give one message. Passing through 0.01 and 60 degrees ends that
    // condition, so the return to 120 logs a second one.
    perspective()->setFov(120.f * Deg);
    render();
    render();
    render();
    perspective()->setFov(0.01f * Deg);
    render();
    render();
    perspective()->setFov(60.f * Deg);
    render();
    perspective()->setFov(120.f * Deg);
    render();
    OrthographicCameraRecPtr ortho = OrthographicCamera::create();
    ortho->setBeacon(beacon);
    ortho->setHorizontalSize(4.f);
    ortho->setVerticalSize(3.f);
    viewport->setCamera(ortho);
    render();
    render();
    // Pending log text has to reach the capture before it is counted.
    osgLog().flushMessage();
    EXPECT_EQ(log.count("InvariantTransform::calcScale(): limit of 90 degress for fov reached."), 2u);
    EXPECT_EQ(log.count("InvariantTransform::calcScale(): limit of 0.1 degress for fov reached."), 1u);
    EXPECT_EQ(log.count("NYI for OrthographicCamera with hs>0 && vs>0 && hs!=vs"), 1u);
}

TEST_F(InvariantTransformGLTest, ASizeOfZeroKeepsTheLastScale)
{
    NodeRecPtr parent = scaleNode(1.f);
    root->subChild(node);
    parent->addChild(node);
    root->addChild(parent);
    render();
    // Taken from a valid render; the exact comparisons below prove the scale is kept and not
    // computed anew.
    const Real32 good = invariant->getScale(node);
    ASSERT_TRUE(std::isfinite(good));

    // A flattening parent (L = 0): nothing to divide by.
    Matrix flat;
    flat.setScale(0.f);
    dynamic_cast<Transform*>(parent->getCore())->setMatrix(flat);
    render();
    EXPECT_EQ(invariant->getScale(node), good);
    BoxVolume volume = node->getVolume();
    Pnt3f     lo, hi;
    volume.getBounds(lo, hi);
    EXPECT_TRUE(std::isfinite(lo[0]) && std::isfinite(hi[0]));

    // A viewport without pixels.
    dynamic_cast<Transform*>(parent->getCore())->setMatrix(Matrix());
    // The parent is back at the identity, so the empty viewport is the only reason left to keep
    // the scale.
    viewport->setSize(0.f, 0.f, 0.f, 0.f);
    render();
    EXPECT_EQ(invariant->getScale(node), good);
}

TEST_F(InvariantTransformGLTest, ANodeWithoutParentHasTheWorldAsParentFrame)
{
    root->subChild(node);
    viewport->setRoot(node);
    render();
    const Real32 expected = 2.f * std::tan(22.5f * Deg) * 5.f / Size;
    EXPECT_NEAR(invariant->getScale(node), expected, expected * 1e-4f);
    EXPECT_NEAR(redRun(Size / 2, Size), 20, 1);
}

TEST_F(InvariantTransformGLTest, ACoreSharedByTwoNodesKeepsAScaleForEach)
{
    // The second node carrying the core sits below a parent that doubles sizes.
    NodeRecPtr doubled = scaleNode(2.f);
    NodeRecPtr second  = makeNodeWith(invariant.get());
    second->addChild(marker(10.f));
    doubled->addChild(second);
    root->addChild(doubled);
    render();

    const Real32 first = invariant->getScale(node);
    // The scale lives per node, not in the core: below the doubling parent, half the scale gives
    // the same size on screen.
    EXPECT_NEAR(invariant->getScale(second), first / 2.f, first * 1e-4f);
    // Both markers cover the same pixels, so their world volumes are alike too.
    BoxVolume a, b;
    node->getWorldVolume(a);
    second->getWorldVolume(b);
    Pnt3f aLo, aHi, bLo, bHi;
    a.getBounds(aLo, aHi);
    b.getBounds(bLo, bHi);
    EXPECT_NEAR(aHi[0] - aLo[0], 20.f * first, 1e-4f);
    EXPECT_NEAR(bHi[0] - bLo[0], aHi[0] - aLo[0], 1e-4f);
    Matrix toWorld = second->getChild(0)->getToWorld();
    // The parent's 2 times the node's first / 2 comes to first, so matrices asked for outside a
    // render include the node's own scale.
    EXPECT_NEAR(toWorld[0][0], first, 1e-6f);
}

TEST_F(InvariantTransformGLTest, PickingUsesTheScaleOfTheLastRender)
{
    // Before any render the scale is 1: the 20-unit marker reaches x = 9.
    const Line            offCentre(Pnt3f(9.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f));
    IntersectActionRefPtr pick = IntersectAction::create(offCentre);
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());

    render();
    pick->setLine(offCentre);
    pick->apply(root);
    EXPECT_FALSE(pick->didHit()) << "the marker is now a few pixels wide";

    // The same spot on the marker as before, 9 of its 10 units from the centre, now measured in
    // world units.
    const Real32 edge = 9.f * invariant->getScale(node);
    pick->setLine(Line(Pnt3f(edge, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    pick->apply(root);
    ASSERT_TRUE(pick->didHit());
    // The ray starts at z = 5 and meets the marker at z = 0, so the distance is in world units and
    // not in the marker's scaled ones.
    EXPECT_NEAR(pick->getHitT(), 5.f, 1e-3f);
    EXPECT_EQ(pick->getHitObject(), node->getChild(0));
}

} // namespace
