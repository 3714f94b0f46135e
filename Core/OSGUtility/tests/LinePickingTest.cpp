// Line picking: the hit point and the normal that the geometry and its transformations give.

#include "OSGULinePicking.h"

#include "GeometryTestUtil.h"
#include "GLTestScenes.h"

#include "OSGGroup.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

using namespace OSGUTest;
using OSGTest::makeUnlitQuad;

namespace {

OSG::NodeRecPtr transformNode(const OSG::Matrix& matrix, OSG::Node* parent)
{
    OSG::TransformRecPtr transform = OSG::Transform::create();
    transform->setMatrix(matrix);
    return nodeWith(transform, parent);
}

} // namespace

TEST(LinePicking, TheNearestHitGivesPointAndNormal)
{
    OSG::NodeRecPtr root = nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
    root->addChild(makeUnlitQuad(OSG::Color3f(1, 0, 0), -1, -1, 1, 1, 0));
    root->addChild(makeUnlitQuad(OSG::Color3f(0, 1, 0), -1, -1, 1, 1, 2)); // nearer to the line's start

    OSG::Line line(OSG::Pnt3f(0.5f, 0.25f, 10), OSG::Vec3f(0, 0, -1));
    OSG::Pnt3f hit;
    OSG::Vec3f normal;
    ASSERT_TRUE(OSGU::intersectLine(hit, line, root, &normal));
    expectNear(hit, OSG::Pnt3f(0.5f, 0.25f, 2));
    expectNear(normal, OSG::Vec3f(0, 0, 1));

    // Without a normal asked for only the point is given.
    OSG::Pnt3f again;
    EXPECT_TRUE(OSGU::intersectLine(again, line, root));
    expectNear(again, hit);
}

TEST(LinePicking, AMissOrNoRootLeavesTheOutputs)
{
    OSG::NodeRecPtr quad = makeUnlitQuad(OSG::Color3f(1, 0, 0), -1, -1, 1, 1, 0);
    OSG::Line beside(OSG::Pnt3f(3, 0, 10), OSG::Vec3f(0, 0, -1));
    OSG::Pnt3f hit(7, 8, 9);
    OSG::Vec3f normal(1, 2, 3);
    EXPECT_FALSE(OSGU::intersectLine(hit, beside, quad, &normal));
    OSG::Line through(OSG::Pnt3f(0, 0, 10), OSG::Vec3f(0, 0, -1));
    EXPECT_FALSE(OSGU::intersectLine(hit, through, nullptr, &normal));
    expectNear(hit, OSG::Pnt3f(7, 8, 9));
    expectNear(normal, OSG::Vec3f(1, 2, 3));
}

TEST(LinePicking, NormalsCarryTheTransformationsBelowTheRoot)
{
    // Below the root: a scale by (1, 1, 3) and a quarter turn about y, so the quad faces +x.
    OSG::NodeRecPtr root = nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
    OSG::Matrix scale;
    scale.setScale(1.f, 1.f, 3.f);
    OSG::NodeRecPtr scaled = transformNode(scale, root);
    OSG::Matrix turn;
    turn.setRotate(OSG::Quaternion(OSG::Vec3f(0, 1, 0), 1.5707964f));
    OSG::NodeRecPtr turned = transformNode(turn, scaled);
    turned->addChild(makeUnlitQuad(OSG::Color3f(1, 0, 0), -1, -1, 1, 1, 0));

    // The root itself hangs under a translation that the line's frame already contains.
    OSG::Matrix away;
    away.setTranslate(100.f, 0.f, 0.f);
    OSG::NodeRecPtr parent = transformNode(away, nullptr);
    parent->addChild(root);

    OSG::Line line(OSG::Pnt3f(5, 0.5f, 1.5f), OSG::Vec3f(-1, 0, 0));
    OSG::Pnt3f hit;
    OSG::Vec3f normal;
    ASSERT_TRUE(OSGU::intersectLine(hit, line, root, &normal));
    expectNear(hit, OSG::Pnt3f(0, 0.5f, 1.5f));
    // The unit normal (1, 0, 0) of the turned quad, scaled by 1 along x: still along x; a quad
    // turned to face +z instead gets the scale 3 in its normal.
    expectNear(normal, OSG::Vec3f(1, 0, 0));

    static_cast<OSG::Transform*>(turned->getCore())->setMatrix(OSG::Matrix());
    OSG::Line down(OSG::Pnt3f(0.5f, 0.5f, 10), OSG::Vec3f(0, 0, -1));
    ASSERT_TRUE(OSGU::intersectLine(hit, down, root, &normal));
    expectNear(hit, OSG::Pnt3f(0.5f, 0.5f, 0));
    expectNear(normal, OSG::Vec3f(0, 0, 3));
}

TEST(LinePicking, APickRayFromAPixelFindsTheGeometryUnderIt)
{
    OSG::TransformRecPtr beaconCore = OSG::Transform::create();
    OSG::Matrix eye;
    eye.setTranslate(0.f, 0.f, 10.f);
    beaconCore->setMatrix(eye);
    OSG::NodeRecPtr beacon = nodeWith(beaconCore);
    OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
    camera->setBeacon(beacon);
    camera->setFov(1.5707964f);
    OSG::ViewportRecPtr viewport = OSG::Viewport::create();
    viewport->setCamera(camera);
    OSG::PassiveWindowRecPtr window = OSG::PassiveWindow::create();
    window->resize(200, 200);
    window->addPort(viewport);

    OSG::NodeRecPtr scene = nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
    scene->addChild(makeUnlitQuad(OSG::Color3f(1, 0, 0), 2, 2, 4, 4, 0));

    // Pixel (130, 70) looks at (3, 3) in the plane z = 0 (0.1 units a pixel, rows counting down).
    OSG::Line ray;
    ASSERT_TRUE(camera->calcViewRay(ray, 130, 70, *viewport));
    OSG::Pnt3f hit;
    ASSERT_TRUE(OSGU::intersectLine(hit, ray, scene));
    expectNear(hit, OSG::Pnt3f(3, 3, 0), 1e-4f);
    ASSERT_TRUE(camera->calcViewRay(ray, 100, 100, *viewport));
    EXPECT_FALSE(OSGU::intersectLine(hit, ray, scene));
}
