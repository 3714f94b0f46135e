#pragma once
// The view the benches of a grid of cells look through: an orthographic camera above the middle of
// a grid `side` cells wide (rows three quarters of a cell apart), over a dark grey background, as
// the window's viewport of `root`.

#include "OSGNode.h"
#include "OSGOrthographicCamera.h"
#include "OSGSolidBackground.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

namespace Bench {

// The camera and its beacon (the camera does not keep its beacon alive).
struct CellView
{
    OSG::OrthographicCameraRecPtr camera;
    OSG::NodeRecPtr beacon;
};

inline CellView addCellView(OSG::Window* window, OSG::Node* root, float side)
{
    OSG::NodeRecPtr beacon = OSG::Node::create();
    OSG::TransformRecPtr beaconCore = OSG::Transform::create();
    OSG::Matrix eye;
    eye.setTranslate(side / 2.f, side * 0.375f, 10.f);
    beaconCore->setMatrix(eye);
    beacon->setCore(beaconCore);
    OSG::OrthographicCameraRecPtr camera = OSG::OrthographicCamera::create();
    camera->setBeacon(beacon);
    camera->setVerticalSize(side * 0.8f);
    camera->setNear(1.f);
    camera->setFar(20.f);
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
    background->setColor(OSG::Color3f(0.2f, 0.2f, 0.2f));
    OSG::ViewportRecPtr viewport = OSG::Viewport::create();
    viewport->setRoot(root);
    viewport->setCamera(camera);
    viewport->setBackground(background);
    window->addPort(viewport);
    return CellView{camera, beacon};
}

} // namespace Bench
