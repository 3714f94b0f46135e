// Camera matrices against hand-computed values: perspective field-of-view modes,
// orthographic sizes, viewing from the beacon, tiles of a larger image, sheared
// stereo and projection surfaces.
#include "OSGNode.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGProjectionCameraDecorator.h"
#include "OSGShearedStereoCameraDecorator.h"
#include "OSGTileCameraDecorator.h"
#include "OSGTransform.h"

#include "../Base/MathTestUtil.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::nearMatrix;

namespace
{

// glFrustum / glOrtho written out, row by row.
Matrix frustum(Real32 l, Real32 r, Real32 b, Real32 t, Real32 n, Real32 f)
{
    // The arguments go in row by row, so the last row (0, 0, -1, 0) makes the clip-space w equal
    // to -z. The terms (r + l) / (r - l) and (t + b) / (t - b) vanish for a symmetric frustum and
    // carry the shear of an off-centre one.
    return Matrix(2 * n / (r - l), 0, (r + l) / (r - l), 0, 0, 2 * n / (t - b), (t + b) / (t - b), 0, 0, 0,
                  -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0);
}

Matrix ortho(Real32 l, Real32 r, Real32 b, Real32 t, Real32 n, Real32 f)
{
    // The last row keeps w at 1, so depth does not shrink anything. The bounds must differ
    // pairwise, or a divisor becomes zero.
    return Matrix(2 / (r - l), 0, 0, -(r + l) / (r - l), 0, 2 / (t - b), 0, -(t + b) / (t - b), 0, 0, -2 / (f - n),
                  -(f + n) / (f - n), 0, 0, 0, 1);
}

// Normalised device coordinates of a world point.
Pnt3f project(Camera* camera, const Pnt3f& p, UInt32 w, UInt32 h)
{
    Matrix m;
    // The pixel size w x h is passed in by the caller, so no window or GL context is needed.
    // multFull applies the fourth row and divides by w, which a plain affine transform of the
    // point would leave out.
    camera->getWorldToScreen(m, w, h);
    return m.multFull(p);
}

NodeTransitPtr makeBeacon(const Matrix& m)
{
    TransformRecPtr xform = Transform::create();
    xform->setMatrix(m);
    NodeTransitPtr node = Node::create();
    // The node takes over holding the transform, whose local pointer ends with this function. The
    // caller has to store the returned transit pointer in a NodeRecPtr to keep the node.
    node->setCore(xform);
    return node;
}

struct PerspectiveCase
{
    const char* what;
    UInt32      fovMode;
    Real32      aspect; // pixel aspect
    UInt32      w, h;
    // These are the diagonal entries p[0][0] and p[1][1], the reciprocals of the half-extents at
    // distance 1.
    Real32      sx, sy; // expected x and y scale of the projection
};

TEST(PerspectiveCamera, FieldOfViewModes)
{
    // fov 90 degrees: the spanned side has a half-angle tangent of 1.
    const PerspectiveCase cases[] = {
        {"vertical, wide", 0, 1.f, 200, 100, 0.5f, 1.f},
        {"vertical, tall", 0, 1.f, 100, 200, 2.f, 1.f},
        {"horizontal, wide", 1, 1.f, 200, 100, 1.f, 2.f},
        {"horizontal, tall", 1, 1.f, 100, 200, 1.f, 0.5f},
        {"smaller side, wide: vertical", 2, 1.f, 200, 100, 0.5f, 1.f},
        {"smaller side, tall: horizontal", 2, 1.f, 100, 200, 1.f, 0.5f},
        {"other modes as the smaller side", 7, 1.f, 100, 200, 1.f, 0.5f},
        {"pixel aspect widens the image", 0, 2.f, 100, 100, 0.5f, 1.f},
    };
    for(const PerspectiveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setFov(Pi / 2.f);
        camera->setFovMode(c.fovMode);
        camera->setAspect(c.aspect);
        camera->setNear(1.f);
        camera->setFar(3.f);
        Matrix p;
        camera->getProjection(p, c.w, c.h);
        const Real32 n = 1.f;
        // A scale s means a half-extent of n / s on the near plane: sx = 0.5 spans [-2, 2], and 2n
        // / (r - l) = 2 / 4 gives 0.5 back.
        EXPECT_TRUE(nearMatrix(p, frustum(-n / c.sx, n / c.sx, -n / c.sy, n / c.sy, 1.f, 3.f)));
        EXPECT_NEAR(p[0][0], c.sx, 1e-5f);
        EXPECT_NEAR(p[1][1], c.sy, 1e-5f);
        // Indexing is by column first, then row, unlike the constructor's row order. With near 1
        // and far 3 the depth terms are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3, the
        // latter in column 3, row 2.
        EXPECT_NEAR(p[2][2], -2.f, 1e-5f);
        EXPECT_NEAR(p[3][2], -3.f, 1e-5f);
    }
}

TEST(PerspectiveCamera, DegenerateInputGivesTheIdentity)
{
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    Matrix                  p;
    // A width of zero leaves no aspect to compute. The matrix is still written, so callers get a
    // defined result instead of infinities.
    camera->getProjection(p, 0, 100);
    EXPECT_TRUE(nearMatrix(p, Matrix()));
    camera->setFov(4.f); // more than Pi
    camera->getProjection(p, 100, 100);
    EXPECT_TRUE(nearMatrix(p, Matrix()));
    EXPECT_EQ(camera->tileGetFullSize(), Vec2u(0, 0));
    // An undecorated camera covers the whole image. The region's order is left, right, bottom,
    // top, not the left, bottom, right, top that TileCameraDecorator::setSize takes.
    EXPECT_EQ(camera->tileGetRegion(), Vec4f(0.f, 1.f, 0.f, 1.f));
}

// A size of zero is derived from the other one and the viewport's aspect: height 2 at 200 x 100
// gives width 4. Two equal sizes apply to the viewport's shorter side, so 10 at 800 x 600 becomes
// 13.33 x 10. Two different sizes are used as they stand, even if the picture is distorted.
TEST(OrthographicCamera, ViewSizes)
{
    struct
    {
        const char* what;
        Real32      hs, vs;
        UInt32      w, h;
        Real32      width, height;
    } cases[] = {
        {"height given", 0.f, 2.f, 200, 100, 4.f, 2.f},
        {"width given", 4.f, 0.f, 200, 100, 4.f, 2.f},
        {"equal sizes, wide viewport: the height fits", 10.f, 10.f, 800, 600, 10.f * 4.f / 3.f, 10.f},
        {"equal sizes, tall viewport: the width fits", 10.f, 10.f, 600, 800, 10.f, 10.f * 4.f / 3.f},
        {"two sizes: stretched", 4.f, 1.f, 100, 100, 4.f, 1.f},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrthographicCameraRecPtr camera = OrthographicCamera::create();
        camera->setHorizontalSize(c.hs);
        camera->setVerticalSize(c.vs);
        camera->setNear(0.5f);
        camera->setFar(10.f);
        Matrix p;
        camera->getProjection(p, c.w, c.h);
        EXPECT_TRUE(nearMatrix(p, ortho(-c.width / 2, c.width / 2, -c.height / 2, c.height / 2, 0.5f, 10.f)));
    }

    OrthographicCameraRecPtr camera = OrthographicCamera::create();
    // With the horizontal size left at its default and a vertical size of zero, there is no extent
    // to build a projection from.
    camera->setVerticalSize(0.f);
    Matrix p;
    camera->getProjection(p, 100, 100);
    EXPECT_TRUE(nearMatrix(p, Matrix()));
}

TEST(Camera, ViewingIsTheInverseOfTheBeacon)
{
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    Matrix                  v;
    // Without a beacon the camera stands at the world origin, looking along -z.
    camera->getViewing(v, 100, 100);
    EXPECT_TRUE(nearMatrix(v, Matrix()));

    Matrix pose;
    pose.setTransform(Vec3f(1.f, 2.f, 3.f), Quaternion(Vec3f(0.f, 1.f, 0.f), Pi / 2.f));
    NodeRecPtr beacon = makeBeacon(pose);
    camera->setBeacon(beacon);
    // The beacon's own position must land at the eye's origin. The second point differs from it by
    // (-5, 0, 0), so it lies five units straight ahead, which is z = -5 in eye space.
    camera->getViewing(v, 100, 100);
    EXPECT_TRUE(OSGTest::near(v.mult(Pnt3f(1.f, 2.f, 3.f)), Pnt3f(0.f, 0.f, 0.f)));
    // Turned a quarter about y, the camera looks along world -x.
    EXPECT_TRUE(OSGTest::near(v.mult(Pnt3f(-4.f, 2.f, 3.f)), Pnt3f(0.f, 0.f, -5.f)));

    // The beacon under a moved parent: its world matrix counts.
    NodeRecPtr parent = makeBeacon([] {
        Matrix m;
        m.setTranslate(0.f, 10.f, 0.f);
        return m;
    }());
    parent->addChild(beacon);
    // Nothing is set on the camera after the reparenting, so the viewing matrix has to follow the
    // beacon's current ancestors. The parent lifts (1, 2, 3) to (1, 12, 3).
    camera->getViewing(v, 100, 100);
    EXPECT_TRUE(OSGTest::near(v.mult(Pnt3f(1.f, 12.f, 3.f)), Pnt3f(0.f, 0.f, 0.f)));
}

TEST(TileCameraDecorator, TilesShowTheirPartOfTheFullImage)
{
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setFov(1.f);
    TileCameraDecoratorRecPtr tile = TileCameraDecorator::create();
    tile->setDecoratee(camera);
    tile->setFullSize(400, 200);

    // Without a region the tile is the whole image at the full size (aspect 2), whatever
    // the viewport's size.
    Matrix full, p;
    camera->getProjection(full, 400, 200);
    tile->getProjection(p, 100, 100);
    EXPECT_TRUE(nearMatrix(p, full));

    // The camera has no beacon, so these world points are also eye-space points and need a
    // negative z to lie in front of it.
    const Pnt3f points[] = {Pnt3f(0.1f, 0.2f, -3.f), Pnt3f(-0.7f, 0.4f, -2.f), Pnt3f(0.9f, -0.3f, -5.f)};
    struct
    {
        Real32 l, b, r, t;
    } regions[] = {{0.f, 0.f, 0.5f, 1.f},
                   {0.5f, 0.5f, 1.f, 1.f},
                   {0.25f, 0.f, 0.75f, 0.5f},
                   {0.75f, 0.5f, 1.25f, 1.5f}}; // the last reaches past the image
    for(const auto& reg : regions)
    {
        SCOPED_TRACE(testing::Message() << reg.l << " " << reg.b << " " << reg.r << " " << reg.t);
        tile->setSize(reg.l, reg.b, reg.r, reg.t);
        // setSize takes left, bottom, right, top, but the region comes back as left, right,
        // bottom, top.
        EXPECT_EQ(tile->tileGetRegion(), Vec4f(reg.l, reg.r, reg.b, reg.t));
        EXPECT_EQ(tile->tileGetFullSize(), Vec2u(400, 200));
        for(const Pnt3f& world : points)
        {
            // Full-image fraction u of the point, and where the tile shows it.
            const Pnt3f  ndc    = project(camera, world, 400, 200);
            // The square 128 x 128 viewport must not affect the result, since the aspect comes
            // from the full size. A point outside the tile still follows the same linear mapping,
            // with a fraction below 0 or above 1.
            const Pnt3f  inTile = project(tile, world, 128, 128);
            const Real32 u = (ndc[0] + 1.f) / 2.f, v = (ndc[1] + 1.f) / 2.f;
            // In the region from 0.25 to 0.75, for instance, u = 0.5 maps to (0.5 - 0.25) / 0.5 =
            // 0.5, the tile's centre.
            EXPECT_NEAR((inTile[0] + 1.f) / 2.f, (u - reg.l) / (reg.r - reg.l), 1e-4f);
            EXPECT_NEAR((inTile[1] + 1.f) / 2.f, (v - reg.b) / (reg.t - reg.b), 1e-4f);
            // Tiles must share the full image's depth; only x and y are rescaled.
            EXPECT_NEAR(inTile[2], ndc[2], 1e-4f);
        }
    }

    // The left half of the image: the full image's x = -0.5 is the tile's centre.
    tile->setSize(0.f, 0.f, 0.5f, 1.f);
    tile->getProjection(p, 1, 1);
    Matrix expected = full;
    // Multiplying from the left applies the tile step after the projection: x becomes 2x + w, so
    // 2x + 1 once divided by w. That sends -1 to -1, -0.5 to 0 and 0 to 1.
    expected.multLeft(Matrix(2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_TRUE(nearMatrix(p, expected));

    // An empty region leaves the full projection.
    tile->setSize(0.5f, 0.f, 0.5f, 1.f);
    // Left equals right here, so the factor 1 / (right - left) would divide by zero.
    tile->getProjection(p, 1, 1);
    EXPECT_TRUE(nearMatrix(p, full));
}

TEST(ShearedStereoCameraDecorator, EyesMeetAtTheZeroParallaxDistance)
{
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setFov(Pi / 2.f);
    camera->setNear(1.f);
    camera->setFar(100.f);
    ShearedStereoCameraDecoratorRecPtr left  = ShearedStereoCameraDecorator::create();
    ShearedStereoCameraDecoratorRecPtr right = ShearedStereoCameraDecorator::create();
    for(ShearedStereoCameraDecorator* eye : {left.get(), right.get()})
    {
        eye->setDecoratee(camera);
        eye->setEyeSeparation(2.f);
        eye->setZeroParallaxDistance(10.f);
    }
    // The other decorator stays at its default, which is the left eye.
    right->setLeftEye(false);

    // The left eye sits at x = -1: the world moves by +1.
    Matrix t;
    left->getProjectionTranslation(t, 100, 100);
    EXPECT_TRUE(nearMatrix(t, [] {
        Matrix m;
        m.setTranslate(1.f, 0.f, 0.f);
        return m;
    }()));
    // Frustum at the near plane: [-1, 1] shifted by eye offset * near / zpd = 0.1.
    Matrix p;
    left->getProjection(p, 100, 100);
    EXPECT_TRUE(nearMatrix(p, frustum(-0.9f, 1.1f, -1.f, 1.f, 1.f, 100.f)));

    const Pnt3f onPlane(0.3f, -0.2f, -10.f);
    const Pnt3f nearer(0.3f, -0.2f, -4.f);
    // For the left eye x = (0.3 + 1 - 0.1 * 10) / 10 = 0.03, and for the right x = (0.3 - 1 + 0.1
    // * 10) / 10 = 0.03, so the images coincide. At distance 4 they part to 0.225 and -0.075: a
    // nearer point lies further left for the right eye.
    EXPECT_TRUE(OSGTest::near(project(left, onPlane, 100, 100), project(right, onPlane, 100, 100), 1e-5f));
    EXPECT_LT(project(right, nearer, 100, 100)[0], project(left, nearer, 100, 100)[0]);

    // Not a perspective decoratee: its projection, unsheared.
    OrthographicCameraRecPtr ortho = OrthographicCamera::create();
    left->setDecoratee(ortho);
    Matrix orthoP;
    ortho->getProjection(orthoP, 100, 100);
    left->getProjection(p, 100, 100);
    EXPECT_TRUE(nearMatrix(p, orthoP));
}

TEST(ProjectionCameraDecorator, TheSurfaceCornersAreTheImageCorners)
{
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    Matrix                  pose;
    pose.setTranslate(5.f, 0.f, 0.f);
    NodeRecPtr beacon = makeBeacon(pose);
    camera->setBeacon(beacon);

    ProjectionCameraDecoratorRecPtr eye = ProjectionCameraDecorator::create();
    eye->setDecoratee(camera);
    eye->setNear(0.1f);
    eye->setFar(1000.f);
    eye->setEyeSeparation(0.f);
    // The corners are in the beacon's space and run counter-clockwise from the lower left.
    // expectedX and expectedY below use the same order.
    const Pnt3f corners[] = {Pnt3f(-0.262f, -0.1475f, -1.f), Pnt3f(0.262f, -0.1475f, -1.f),
                             Pnt3f(0.262f, 0.1475f, -1.f), Pnt3f(-0.262f, 0.1475f, -1.f)};
    for(const Pnt3f& c : corners)
        eye->editMFSurface()->push_back(c);

    // The user sits at the beacon, then moves its head; the corners stay at the image's.
    NodeRecPtr user = makeBeacon(Matrix());
    // As a child of the beacon, the user's matrix is the head's pose relative to the beacon, in
    // the same space as the corners.
    beacon->addChild(user);
    eye->setUser(user);
    const Vec3f  heads[]     = {Vec3f(0.f, 0.f, 0.f), Vec3f(0.1f, 0.05f, 0.2f), Vec3f(-0.2f, 0.f, -0.5f)};
    const Real32 expectedX[] = {-1.f, 1.f, 1.f, -1.f}, expectedY[] = {-1.f, -1.f, 1.f, 1.f};
    for(const Vec3f& head : heads)
    {
        SCOPED_TRACE(testing::Message() << head);
        dynamic_cast<Transform*>(user->getCore())->setMatrix([&] {
            Matrix m;
            m.setTranslate(head);
            return m;
        }());
        for(UInt32 i = 0; i < 4; ++i)
        {
            // The beacon stands at x = 5, so the corners must be carried into world space before
            // projecting.
            Pnt3f world = pose.mult(corners[i]);
            Pnt3f ndc   = project(eye, world, 640, 360);
            EXPECT_NEAR(ndc[0], expectedX[i], 1e-4f);
            EXPECT_NEAR(ndc[1], expectedY[i], 1e-4f);
        }
    }

    // Centred, one unit away: a symmetric frustum through the corners.
    dynamic_cast<Transform*>(user->getCore())->setMatrix(Matrix());
    Matrix p;
    // The loop left the head at its last offset, hence the reset above. By similar triangles the
    // corner at 0.262, one unit away, crosses the near plane at 0.262 * 0.1 / 1 = 0.0262, and
    // 0.1475 likewise at 0.01475.
    eye->getProjection(p, 640, 360);
    EXPECT_TRUE(nearMatrix(p, frustum(-0.0262f, 0.0262f, -0.01475f, 0.01475f, 0.1f, 1000.f)));

    // The eyes of a pair sit apart along the head's x axis.
    eye->setEyeSeparation(0.06f);
    Matrix v;
    eye->getViewing(v, 640, 360);
    // Half of 0.06 to the left is x = -0.03 in the head's space, and that point becomes the eye's
    // origin.
    EXPECT_TRUE(OSGTest::near(v.mult(pose.mult(Pnt3f(-0.03f, 0.f, 0.f))), Pnt3f(0.f, 0.f, 0.f)));

    // Fewer than four corners: the decoratee's matrices.
    eye->editMFSurface()->resize(3);
    Matrix cameraP;
    camera->getProjection(cameraP, 640, 360);
    eye->getProjection(p, 640, 360);
    EXPECT_TRUE(nearMatrix(p, cameraP));
}

} // namespace
