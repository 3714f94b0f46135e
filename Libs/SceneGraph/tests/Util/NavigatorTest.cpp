// The navigator: the pose set as from, at and up reaches the beacon's transform, so
// the camera looks from `from` towards `at` with `up` upwards.
#include "PickSceneUtil.h"

#include "OSGLine.h"
#include "OSGNavigator.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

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

    struct Case
    {
        Pnt3f from, at;
        Vec3f up;
    } cases[] = {
        {Pnt3f(1, 1, 1), Pnt3f(1, 1, 1), Vec3f(0, 1, 0)}, // from equals at
        {Pnt3f(0, 5, 0), Pnt3f(0, 0, 0), Vec3f(0, 1, 0)}, // up along the view
        {Pnt3f(0, 0, 1), Pnt3f(0, 0, 0), Vec3f(0, 0, 0)}, // no up
    };
    for(const Case& c : cases)
    {
        SceneGraphLogCapture log;
        EXPECT_FALSE(nav.set(c.from, c.at, c.up));
        EXPECT_EQ(log.pieces().size(), 1u);
        EXPECT_TRUE(near(nav.getFrom(), Pnt3f(0, 0, 4), 0.f));
    }

    SceneGraphLogCapture log;
    GroupRecPtr          group        = Group::create();
    NodeRecPtr           notTransform = makeSubtree(group);
    nav.setCameraTransformation(notTransform);
    EXPECT_EQ(log.pieces().size(), 1u);
    EXPECT_FALSE(nav.updateCameraTransformation());
}

} // namespace
