// The navigator: the pose set as from, at and up reaches the beacon's transform, so
// the camera looks from `from` towards `at` with `up` upwards; the trackball's moves and
// the fit keep the pose valid, the box in view and inside the clipping planes.
#include "PickSceneUtil.h"

#include "OSGLine.h"
#include "OSGNavigator.h"
#include "OSGOrthographicCamera.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGShearedStereoCameraDecorator.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OSG;
using namespace OSGTest;

namespace
{

TEST(Navigator, StartsAtTheOriginLookingDownZ)
{
    Navigator nav;
    EXPECT_TRUE(near(nav.getFrom(), Pnt3f(0, 0, 0), 0.f));
    EXPECT_TRUE(near(nav.getAt(), Pnt3f(0, 0, -1), 0.f));
    EXPECT_TRUE(near(nav.getUp(), Vec3f(0, 1, 0), 0.f));
    EXPECT_TRUE(nearMatrix(nav.getMatrix(), Matrix()));
    EXPECT_FALSE(nav.updateCameraTransformation()) << "no beacon yet";

    ViewportRecPtr port = Viewport::create();
    nav.setViewport(port);
    nav.setClickCenter(false);
    EXPECT_EQ(nav.getViewport(), port.get());
    EXPECT_FALSE(nav.getClickCenter());
}

TEST(Navigator, SetAndUpdateMoveTheBeacon)
{
    struct Case
    {
        Pnt3f from, at;
        Vec3f up;
    } cases[] = {
        {Pnt3f(0, 0, 10), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)},
        {Pnt3f(3, -2, 5), Pnt3f(1, 1, 1), Vec3f(0, 0, 1)},
        {Pnt3f(-4, 0, 0), Pnt3f(0, 0, 0), Vec3f(0, 2, 0.5f)}, // up neither unit nor orthogonal
    };
    NodeRecPtr beacon = makeTransform(Matrix(), {});
    Navigator  nav;
    nav.setCameraTransformation(beacon);
    EXPECT_EQ(nav.getCameraTransformation(), beacon.get());
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.at);
        ASSERT_TRUE(nav.set(c.from, c.at, c.up));
        EXPECT_TRUE(near(nav.getFrom(), c.from, 0.f));
        EXPECT_TRUE(near(nav.getAt(), c.at, 0.f));
        EXPECT_TRUE(near(nav.getUp(), c.up, 0.f));
        ASSERT_TRUE(nav.updateCameraTransformation());

        const Matrix& m    = dynamic_cast<Transform*>(beacon->getCore())->getMatrix();
        Vec3f         view = c.at - c.from;
        view.normalize();
        EXPECT_TRUE(near(m.mult(Pnt3f(0, 0, 0)), c.from, 1e-5f));
        EXPECT_TRUE(near(m.mult(Vec3f(0, 0, -1)), view, 1e-5f)) << "looks along -z towards at";
        const Vec3f y = m.mult(Vec3f(0, 1, 0));
        EXPECT_NEAR(y.dot(view), 0.f, 1e-5f);
        EXPECT_GT(y.dot(c.up), 0.f) << "up stays up";
        EXPECT_NEAR(y.cross(view).dot(c.up), 0.f, 1e-5f) << "y lies in the plane of view and up";
    }
}

TEST(Navigator, TheCameraLooksWhereTheNavigatorSays)
{
    NodeRecPtr              beacon = makeTransform(Matrix(), {});
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setBeacon(beacon);
    ViewportRecPtr      port   = Viewport::create();
    PassiveWindowRecPtr window = PassiveWindow::create();
    window->resize(64, 48);
    window->addPort(port);

    Navigator nav;
    nav.setViewport(port);
    nav.setCameraTransformation(beacon);
    nav.setClickCenter(false);
    ASSERT_TRUE(nav.set(Pnt3f(5, 5, 5), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)));
    ASSERT_TRUE(nav.updateCameraTransformation());

    Line line;
    ASSERT_TRUE(camera->calcViewRay(line, 32, 24, *port));
    Vec3f toAt(-1, -1, -1);
    toAt.normalize();
    EXPECT_TRUE(near(line.getDirection(), toAt, 1e-4f));
    EXPECT_NEAR(line.distance(Pnt3f(0, 0, 0)), 0.f, 1e-4f);
}

TEST(Navigator, DegeneratePosesAndBeaconsAreRefused)
{
    Navigator  nav;
    NodeRecPtr beacon = makeTransform(Matrix(), {});
    nav.setCameraTransformation(beacon);
    ASSERT_TRUE(nav.set(Pnt3f(0, 0, 4), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)));

    ASSERT_TRUE(nav.updateCameraTransformation());
    const Matrix placed = dynamic_cast<Transform*>(beacon->getCore())->getMatrix();
    const Real32 nan = std::numeric_limits<Real32>::quiet_NaN(), inf = std::numeric_limits<Real32>::infinity();
    struct Case
    {
        Pnt3f from, at;
        Vec3f up;
    } cases[] = {
        {Pnt3f(1, 1, 1), Pnt3f(1, 1, 1), Vec3f(0, 1, 0)},   // from equals at
        {Pnt3f(0, 5, 0), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)},   // up along the view
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, 0), Vec3f(0, 0, 0)},   // no up
        {Pnt3f(0, 0, 1), Pnt3f(nan, 0, 0), Vec3f(0, 1, 0)}, // at not a number
        {Pnt3f(0, 0, 1), Pnt3f(0, inf, 0), Vec3f(0, 1, 0)}, // at infinite
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, -inf), Vec3f(0, 1, 0)},
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, 0), Vec3f(0, nan, 0)}, // up not a number
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, 0), Vec3f(inf, 1, 0)}, // up infinite
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, 0), Vec3f(0, -inf, 0)},
        {Pnt3f(nan, 0, 1), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)}, // from not a number
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.at << " up " << c.up);
        SceneGraphLogCapture log;
        EXPECT_FALSE(nav.set(c.from, c.at, c.up));
        EXPECT_EQ(log.pieces().size(), 1u);
        EXPECT_TRUE(near(nav.getFrom(), Pnt3f(0, 0, 4), 0.f));
        EXPECT_TRUE(near(nav.getAt(), Pnt3f(0, 0, 0), 0.f));
        EXPECT_TRUE(near(nav.getUp(), Vec3f(0, 1, 0), 0.f));
        EXPECT_TRUE(nav.updateCameraTransformation());
        EXPECT_TRUE(dynamic_cast<Transform*>(beacon->getCore())->getMatrix().equals(placed, 0.f));
    }

    SceneGraphLogCapture log;
    GroupRecPtr          group        = Group::create();
    NodeRecPtr           notTransform = makeSubtree(group);
    nav.setCameraTransformation(notTransform);
    EXPECT_EQ(log.pieces().size(), 1u);
    EXPECT_FALSE(nav.updateCameraTransformation());
}

// A 200 x 100 window whose one viewport shows through a camera on a beacon under a
// parent that is moved, so the pose lives in another frame than the world's.
class Trackball : public ::testing::Test
{
  protected:
    void SetUp() override { build(PerspectiveCameraRecPtr(PerspectiveCamera::create())); }

    void build(Camera* made)
    {
        camera = made;
        parent = makeTransform(translation(10.f, 0.f, 0.f), {});
        beacon = makeTransform(Matrix(), {});
        parent->addChild(beacon);
        camera->setBeacon(beacon);
        port   = Viewport::create();
        window = PassiveWindow::create();
        window->resize(200, 100);
        window->addPort(port);
        port->setCamera(camera);
        nav.setViewport(port);
        nav.setCameraTransformation(beacon);
    }

    // The box corner's normalised device coordinates (x, y in [-1, 1] when in view, z
    // in [-1, 1] between the planes).
    Pnt3f ndc(const Pnt3f& world)
    {
        Matrix toScreen;
        camera->getWorldToScreen(toScreen, 200, 100);
        return toScreen.multFull(world);
    }
    // The largest |x| and |y| in device coordinates over the corners; every corner lies
    // between the clipping planes.
    Vec2f extent(const BoxVolume& box)
    {
        Vec2f most(0.f, 0.f);
        for(UInt32 c = 0; c < 8; ++c)
        {
            const Pnt3f p(c & 1 ? box.getMax()[0] : box.getMin()[0], c & 2 ? box.getMax()[1] : box.getMin()[1],
                          c & 4 ? box.getMax()[2] : box.getMin()[2]);
            const Pnt3f d = ndc(p);
            EXPECT_GT(d[2], -1.f) << p;
            EXPECT_LT(d[2], 1.f) << p;
            most[0] = std::max(most[0], std::fabs(d[0]));
            most[1] = std::max(most[1], std::fabs(d[1]));
        }
        return most;
    }
    Real32 distance() const { return (nav.getFrom() - nav.getAt()).length(); }
    Vec3f  viewDirection() const
    {
        Vec3f d = nav.getAt() - nav.getFrom();
        d.normalize();
        return d;
    }

    CameraRecPtr        camera;
    NodeRecPtr          parent, beacon;
    ViewportRecPtr      port;
    PassiveWindowRecPtr window;
    Navigator           nav;
    const BoxVolume     box{Pnt3f(20.f, -5.f, -30.f), Pnt3f(60.f, 15.f, 10.f)};
};

// The fit puts the box into the view with the margin on its tighter side, centred, for
// both camera kinds and directions that are not axes; the beacon is written at once.
TEST_F(Trackball, FitShowsTheBoxWithItsMargin)
{
    const Vec3f directions[] = {Vec3f(0, 0, -1), Vec3f(1, 0, 0), Vec3f(-1, -2, -0.5f), Vec3f(0, -1, 0)};
    for(bool orthographic : {false, true})
    {
        if(orthographic)
            build(OrthographicCameraRecPtr(OrthographicCamera::create()));
        for(const Vec3f& direction : directions)
        {
            SCOPED_TRACE(testing::Message() << (orthographic ? "orthographic " : "perspective ") << direction);
            const Vec3f up = std::fabs(direction[1]) > 0.9f ? Vec3f(0, 0, -1) : Vec3f(0, 1, 0);
            ASSERT_TRUE(nav.fit(box, direction, up, 1.25f));
            Vec3f expected = direction;
            expected.normalize();
            Matrix toWorld = parent->getToWorld();
            EXPECT_TRUE(near(toWorld.mult(viewDirection()), expected, 1e-5f));
            Pnt3f centre;
            box.getCenter(centre);
            EXPECT_TRUE(near(toWorld.mult(nav.getAt()), centre, 1e-4f));
            EXPECT_TRUE(nearMatrix(dynamic_cast<Transform*>(beacon->getCore())->getMatrix(), nav.getMatrix()));

            const Vec2f most = extent(box);
            EXPECT_LE(std::max(most[0], most[1]), 1.f / 1.25f + 1e-3f);
            // Orthographic views fit the box's projected rectangle; perspective ones its corners.
            EXPECT_GT(std::max(most[0], most[1]), orthographic ? 0.5f : 0.7f);
        }
    }
}

TEST_F(Trackball, UnusableBoxesAndDirectionsLeaveEverythingAsItWas)
{
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    const Pnt3f  from      = nav.getFrom();
    const Real32 nearPlane = camera->getNear(), farPlane = camera->getFar();
    const Real32 nan = std::numeric_limits<Real32>::quiet_NaN(), inf = std::numeric_limits<Real32>::infinity();

    struct Case
    {
        BoxVolume box;
        Vec3f     direction, up;
    } cases[] = {
        {BoxVolume(), Vec3f(0, 0, -1), Vec3f(0, 1, 0)},
        {BoxVolume(Pnt3f(-inf, 0, 0), Pnt3f(1, 1, 1)), Vec3f(0, 0, -1), Vec3f(0, 1, 0)},
        {BoxVolume(Pnt3f(-1e30f, 0, 0), Pnt3f(1e30f, 1, 1)), Vec3f(0, 0, -1), Vec3f(0, 1, 0)},
        {box, Vec3f(0, 0, 0), Vec3f(0, 1, 0)},
        {box, Vec3f(0, 1, 0), Vec3f(0, 1, 0)},
        {box, Vec3f(nan, 0, -1), Vec3f(0, 1, 0)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.box << " along " << c.direction);
        SceneGraphLogCapture log;
        EXPECT_FALSE(nav.fit(c.box, c.direction, c.up, 1.1f));
        EXPECT_EQ(log.pieces().size(), 1u);
        EXPECT_TRUE(near(nav.getFrom(), from, 0.f));
        EXPECT_EQ(camera->getNear(), nearPlane);
        EXPECT_EQ(camera->getFar(), farPlane);
    }
    EXPECT_FALSE(nav.setSceneBox(BoxVolume(Pnt3f(0, 0, 0), Pnt3f(0, inf, 0))));
    EXPECT_EQ(nav.getSceneBox(), box);
    EXPECT_FALSE(nav.zoom(nan));
    EXPECT_FALSE(nav.zoom(0.f));
    EXPECT_FALSE(nav.zoom(-2.f));
    EXPECT_FALSE(nav.set(Pnt3f(nan, 0, 0), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)));
    EXPECT_TRUE(near(nav.getFrom(), from, 0.f));

    // A point has no size, but still gets a view around it.
    EXPECT_TRUE(nav.fit(BoxVolume(Pnt3f(3, 3, 3), Pnt3f(3, 3, 3)), Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    EXPECT_GT(distance(), 0.f);
    EXPECT_GT(camera->getNear(), 0.f);
}

// Dragging from the centre to the trackball's edge turns a quarter about the at point,
// which stays; dragging back turns back. Without a viewport size nothing turns.
TEST_F(Trackball, RotateTurnsAboutTheCentre)
{
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    const Pnt3f  at = nav.getAt();
    const Real32 d  = distance();
    // The viewport's centre is (100, 50) in top-left pixels; the ball's radius is 0.8 x 50.
    const Real32 edge = Navigator::TrackballRadius / std::sqrt(2.f) * 50.f;
    ASSERT_TRUE(nav.rotate(100.f, 50.f, 100.f + edge, 50.f));
    EXPECT_TRUE(near(viewDirection(), Vec3f(1, 0, 0), 1e-4f));
    EXPECT_TRUE(near(nav.getAt(), at, 1e-4f));
    EXPECT_NEAR(distance(), d, d * 1e-5f);
    EXPECT_TRUE(nearMatrix(dynamic_cast<Transform*>(beacon->getCore())->getMatrix(), nav.getMatrix()));
    ASSERT_TRUE(nav.rotate(100.f, 50.f, 100.f, 50.f - edge));
    EXPECT_TRUE(near(viewDirection(), Vec3f(0, 1, 0), 1e-4f)) << "up the screen: the eye goes under";
    ASSERT_TRUE(nav.rotate(100.f, 50.f - edge, 100.f, 50.f));
    ASSERT_TRUE(nav.rotate(100.f + edge, 50.f, 100.f, 50.f));
    EXPECT_TRUE(near(viewDirection(), Vec3f(0, 0, -1), 1e-4f));
    EXPECT_TRUE(near(nav.getUp(), Vec3f(0, 1, 0), 1e-4f));
    extent(box);

    window->resize(0, 0);
    EXPECT_FALSE(nav.rotate(100.f, 50.f, 150.f, 50.f));
    EXPECT_FALSE(nav.pan(100.f, 50.f, 150.f, 50.f));
}

// Panning moves the at point's picture with the pointer; zooming dollies a perspective
// camera and scales an orthographic one; the box stays inside the clipping planes.
TEST_F(Trackball, PanAndZoomKeepTheSceneBetweenThePlanes)
{
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    const Pnt3f worldAt = parent->getToWorld().mult(nav.getAt());
    const Pnt3f before  = ndc(worldAt);
    ASSERT_TRUE(nav.pan(100.f, 50.f, 120.f, 40.f));
    const Pnt3f after = ndc(worldAt);
    EXPECT_NEAR((after[0] - before[0]) * 100.f, 20.f, 1e-2f);
    EXPECT_NEAR((after[1] - before[1]) * 50.f, 10.f, 1e-2f);

    const Real32 d = distance();
    ASSERT_TRUE(nav.zoom(0.5f));
    EXPECT_NEAR(distance(), d * 0.5f, d * 1e-5f);
    ASSERT_TRUE(nav.zoom(8.f));
    EXPECT_NEAR(distance(), d * 4.f, d * 1e-4f);
    extent(box);
    // However far in, the eye stops short of the at point.
    for(int i = 0; i < 200; ++i)
        nav.zoom(0.5f);
    EXPECT_GT(distance(), 0.f);
    EXPECT_GT(camera->getNear(), 0.f);
    EXPECT_GT(camera->getFar(), camera->getNear());

    build(OrthographicCameraRecPtr(OrthographicCamera::create()));
    auto* ortho = dynamic_cast<OrthographicCamera*>(camera.get());
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    const Real32 size = ortho->getVerticalSize(), orthoDistance = distance();
    ASSERT_TRUE(nav.zoom(2.f));
    EXPECT_NEAR(ortho->getVerticalSize(), 2.f * size, size * 1e-5f);
    EXPECT_NEAR(ortho->getHorizontalSize(), 2.f * size, size * 1e-5f);
    EXPECT_NEAR(distance(), orthoDistance, orthoDistance * 1e-5f);
    // Panned far aside, the orthographic eye steps back and still sees the box between the planes.
    ASSERT_TRUE(nav.pan(100.f, 50.f, 100.f, 500.f));
    ASSERT_TRUE(nav.rotate(100.f, 50.f, 130.f, 50.f));
    extent(box);
}

// Zooming in and out are inverse steps: past the closest distance the steps are kept, so the
// same number of steps back comes back to where the zoom started, turns in between or not.
TEST_F(Trackball, ZoomingOutRetracesZoomingIn)
{
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    const Real32 start = distance();
    const Real32 step  = 1.2f;
    for(int steps : {1, 10, 60, 120})
    {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        for(int i = 0; i < steps; ++i)
            ASSERT_TRUE(nav.zoom(1.f / step));
        EXPECT_GT(distance(), 0.f);
        EXPECT_GE(distance(), start * std::pow(step, -Real32(steps)) * 0.999f);
        if(steps == 60)
        {
            ASSERT_TRUE(nav.rotate(100.f, 50.f, 120.f, 40.f));
        }
        for(int i = 0; i < steps; ++i)
            ASSERT_TRUE(nav.zoom(step));
        EXPECT_NEAR(distance(), start, start * 1e-4f);
        extent(box);
    }
    // Out beyond the farthest distance and back in, the same.
    const Real32 factor = 1e6f;
    for(int i = 0; i < 5; ++i)
        ASSERT_TRUE(nav.zoom(factor));
    EXPECT_LE(distance(), Navigator::MaxCoordinate);
    for(int i = 0; i < 5; ++i)
        ASSERT_TRUE(nav.zoom(1.f / factor));
    EXPECT_NEAR(distance(), start, start * 1e-4f);
    // A fit starts afresh: what the steps went beyond is forgotten.
    for(int i = 0; i < 120; ++i)
        nav.zoom(1.f / step);
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    ASSERT_TRUE(nav.zoom(step));
    EXPECT_NEAR(distance(), start * step, start * 1e-4f);
}

// A box far from the origin, as survey data lies, is framed and zoomed as the same box at
// the origin: the smallest radius and the closest distance go by its size and by single
// precision's step where it lies, not by its distance from the origin.
TEST_F(Trackball, AFarBoxIsFramedAndZoomedAsAtTheOrigin)
{
    const Vec3f size(100.f, 100.f, 8.f);
    struct Framed
    {
        Real32 distance, nearPlane, farPlane, zoomed;
    };
    const auto frame = [&](const Vec3f& offset) {
        // The offset lies in the world; the beacon's parent is moved by 10 along x.
        const BoxVolume far(Pnt3f(offset - size / 2.f), Pnt3f(offset + size / 2.f));
        EXPECT_TRUE(nav.fit(far, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
        Framed f{distance(), camera->getNear(), camera->getFar(), 0.f};
        for(int i = 0; i < 10; ++i)
            EXPECT_TRUE(nav.zoom(1.f / 1.2f));
        f.zoomed = distance();
        return f;
    };
    const Framed origin = frame(Vec3f(0.f, 0.f, 0.f));
    for(const Vec3f& offset : {Vec3f(1e5f, 0.f, 0.f), Vec3f(0.f, 1e6f, 0.f), Vec3f(5e5f, 5.4e6f, 320.f),
                               Vec3f(1e6f, 1e7f, 0.f), Vec3f(0.f, 0.f, -1e7f)})
    {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const Framed f = frame(offset);
        // Single precision holds the eye's place to a step there (1 at 1e7).
        const Real32 step = std::max(1e-3f, offset.length() * 1.2e-7f);
        EXPECT_NEAR(f.distance, origin.distance, step);
        EXPECT_NEAR(f.nearPlane, origin.nearPlane, step);
        EXPECT_NEAR(f.farPlane, origin.farPlane, step);
        EXPECT_NEAR(f.zoomed, origin.zoomed, step);
    }
}

TEST(Navigator, BoxesTooSmallForTheirPlaceCannotBeResolved)
{
    struct Case
    {
        BoxVolume box;
        bool      resolvable;
    } cases[] = {
        {BoxVolume(Pnt3f(-1, -1, -1), Pnt3f(1, 1, 1)), true},
        {BoxVolume(Pnt3f(0, 0, 0), Pnt3f(0, 0, 0)), true}, // a point at the origin is shown as it is
        {BoxVolume(Pnt3f(1e7f - 1.f, 0, 0), Pnt3f(1e7f + 1.f, 0, 0)), true},
        {BoxVolume(Pnt3f(5e5f, 5.4e6f, 0), Pnt3f(5e5f + 100.f, 5.4e6f + 100.f, 10.f)), true},
        {BoxVolume(Pnt3f(1e8f, 1e8f, 0), Pnt3f(1e8f, 1e8f, 0)), false}, // two units there are one value
        {BoxVolume(Pnt3f(1e16f, 0, 0), Pnt3f(1e16f + 1e8f, 1e8f, 0)), false},
        {BoxVolume(Pnt3f(1e16f, 0, 0), Pnt3f(1e16f + 1e10f, 1e10f, 0)), true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.box);
        EXPECT_EQ(Navigator::isResolvable(c.box), c.resolvable);
        EXPECT_LE(Navigator::coordinateResolution(c.box), 1.2e-7f * 1e16f * 1.001f);
    }
}

// The camera of a stereo eye's viewport is the decorated camera.
TEST_F(Trackball, TheCameraIsFoundThroughDecorators)
{
    ShearedStereoCameraDecoratorRecPtr eye = ShearedStereoCameraDecorator::create();
    eye->setDecoratee(camera);
    port->setCamera(eye);
    EXPECT_EQ(nav.getCamera(), camera.get());
    ASSERT_TRUE(nav.fit(box, Vec3f(0, 0, -1), Vec3f(0, 1, 0), 1.1f));
    EXPECT_GT(camera->getNear(), 0.01f);
    Navigator unattached;
    EXPECT_EQ(unattached.getCamera(), nullptr);
}

} // namespace
