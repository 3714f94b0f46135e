// View rays: the ray through a pixel given in window pixels from the top-left corner
// leaves the eye through that pixel, for whole and partial viewports.
#include "PickSceneUtil.h"

#include "OSGIntersectAction.h"
#include "OSGOrthographicCamera.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGViewport.h"

#include "../Base/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OSG;
using namespace OSGTest;

namespace
{

// A 200 x 100 window; the camera stands at z = 10 looking down -z with a vertical field
// of view of 90 degrees.
class ViewRayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        beacon = makeTransform(translation(0.f, 0.f, 10.f), {});
        camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(Pi / 2);
        camera->setNear(0.5f);
        camera->setFar(100.f);
        port   = Viewport::create();
        window = PassiveWindow::create();
        window->resize(200, 100);
        window->addPort(port);
    }

    NodeRecPtr              beacon;
    PerspectiveCameraRecPtr camera;
    ViewportRecPtr          port;
    PassiveWindowRecPtr     window;
};

TEST_F(ViewRayTest, RaysLeaveTheEyeThroughThePixel)
{
    struct Case
    {
        Int32 x, y;
        Vec3f dir; // not normalised
    } cases[] = {
        {100, 50, Vec3f(0, 0, -1)},   // the middle
        {0, 0, Vec3f(-2, 1, -1)},     // top-left corner: y counts down, aspect 2
        {200, 100, Vec3f(2, -1, -1)}, // bottom-right corner
        {150, 50, Vec3f(1, 0, -1)},   {100, 75, Vec3f(0, -0.5f, -1)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Line line;
        ASSERT_TRUE(camera->calcViewRay(line, c.x, c.y, *port));
        Vec3f expected = c.dir;
        expected.normalize();
        EXPECT_TRUE(near(line.getDirection(), expected, 1e-4f));
        EXPECT_NEAR(line.distance(Pnt3f(0, 0, 10)), 0.f, 1e-4f) << "through the eye";
        EXPECT_NEAR(line.getPosition()[2], 10.f - 0.5f, 1e-3f) << "from the near plane";
    }
}

TEST_F(ViewRayTest, TheMiddlePixelHitsTheMiddleOfTheView)
{
    NodeRecPtr square = makeSquare(1.f);
    NodeRecPtr scene  = makeGroup({square});
    Line       line;
    ASSERT_TRUE(camera->calcViewRay(line, 100, 50, *port));
    IntersectActionRefPtr action = IntersectAction::create(line, 1e30f);
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), square.get());
    EXPECT_TRUE(near(action->getHitPoint(), Pnt3f(0, 0, 0), 1e-4f));

    // The camera turned with its beacon.
    Matrix moved = translation(3.f, 0.f, 10.f);
    dynamic_cast<Transform*>(beacon->getCore())->setMatrix(moved);
    ASSERT_TRUE(camera->calcViewRay(line, 100, 50, *port));
    action->setLine(line);
    action->apply(scene);
    EXPECT_FALSE(action->didHit());
}

TEST_F(ViewRayTest, PartialViewportsAndOrthographicCameras)
{
    // The right half of the window: its middle is window pixel (150, 50).
    port->setSize(0.5f, 0.f, 1.f, 1.f);
    Line line;
    ASSERT_TRUE(camera->calcViewRay(line, 150, 50, *port));
    EXPECT_TRUE(near(line.getDirection(), Vec3f(0, 0, -1), 1e-4f));
    // Its left edge lies 45 degrees to the side (aspect 1 now).
    ASSERT_TRUE(camera->calcViewRay(line, 100, 50, *port));
    Vec3f edge(-1, 0, -1);
    edge.normalize();
    EXPECT_TRUE(near(line.getDirection(), edge, 1e-4f));

    OrthographicCameraRecPtr ortho = OrthographicCamera::create();
    ortho->setBeacon(beacon);
    ortho->setVerticalSize(4.f);
    ortho->setNear(1.f);
    ortho->setFar(50.f);
    port->setSize(0.f, 0.f, 1.f, 1.f);
    Line left, middle;
    ASSERT_TRUE(ortho->calcViewRay(left, 0, 50, *port));
    ASSERT_TRUE(ortho->calcViewRay(middle, 100, 50, *port));
    EXPECT_TRUE(near(left.getDirection(), Vec3f(0, 0, -1), 1e-4f));
    EXPECT_TRUE(near(middle.getDirection(), Vec3f(0, 0, -1), 1e-4f));
    EXPECT_TRUE(near(middle.getPosition(), Pnt3f(0, 0, 9), 1e-4f));
    EXPECT_LT(left.getPosition()[0], -1.f);
}

TEST_F(ViewRayTest, NoRayWithoutPixels)
{
    ViewportRecPtr loose = Viewport::create();
    const Line     before(Pnt3f(1, 2, 3), Vec3f(0, 1, 0));
    Line           line = before;
    EXPECT_FALSE(camera->calcViewRay(line, 10, 10, *loose));
    EXPECT_TRUE(near(line.getPosition(), before.getPosition(), 0.f));
    window->resize(0, 0);
    EXPECT_FALSE(camera->calcViewRay(line, 0, 0, *port));
    EXPECT_TRUE(near(line.getDirection(), before.getDirection(), 0.f));
}

} // namespace
