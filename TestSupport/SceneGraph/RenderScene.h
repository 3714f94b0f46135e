// The view most drawing tests look through: a group to hang the scene under, a perspective
// camera at (0, 0, 5) looking down -z (45 degrees), a solid background and one viewport over
// the whole window, with a render action. Free of the test framework, so programs that a test
// starts can draw the same view.
#pragma once

#include "OSGCamera.h"
#include "OSGGroup.h"
#include "OSGNode.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

namespace OSGTest
{

struct RenderScene
{
    OSG::NodeRecPtr            root;
    OSG::NodeRecPtr            beacon;
    OSG::CameraRecPtr          camera;
    OSG::SolidBackgroundRecPtr background;
    OSG::ViewportRecPtr        viewport;
    OSG::RenderActionRefPtr    action;
};

// The view, added to `window` as a viewport, with a background of `colour`.
inline RenderScene makeRenderScene(OSG::Window* window, const OSG::Color3f& colour)
{
    using namespace OSG;
    RenderScene view;
    view.root = Node::create();
    view.root->setCore(Group::create());

    TransformRecPtr beaconCore = Transform::create();
    Matrix          m;
    m.setTranslate(0.f, 0.f, 5.f);
    beaconCore->setMatrix(m);
    view.beacon = Node::create();
    view.beacon->setCore(beaconCore);

    PerspectiveCameraRecPtr perspective = PerspectiveCamera::create();
    perspective->setBeacon(view.beacon);
    perspective->setFov(0.7853982f);
    perspective->setNear(0.1f);
    perspective->setFar(100.f);
    view.camera = perspective;

    view.background = SolidBackground::create();
    view.background->setColor(colour);

    view.viewport = Viewport::create();
    view.viewport->setRoot(view.root);
    view.viewport->setCamera(view.camera);
    view.viewport->setBackground(view.background);
    window->addPort(view.viewport);

    view.action = RenderAction::create();
    return view;
}

} // namespace OSGTest
