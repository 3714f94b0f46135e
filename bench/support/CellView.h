#pragma once
// The views the benches look through: an orthographic camera looking down the z axis; the one of
// a grid of cells above the middle of a grid `side` cells wide (rows three quarters of a cell
// apart), over a dark grey background.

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

// An orthographic camera at `eye` looking down the z axis, `verticalSize` high, seeing from 1 to
// `far`, over a `background` colour, as the window's viewport of `root`.
inline CellView addOrthographicView(OSG::Window* window, OSG::Node* root, const OSG::Vec3f& eye, float verticalSize,
                                    float far, const OSG::Color3f& background)
{
    OSG::NodeRecPtr beacon = OSG::Node::create();
    OSG::TransformRecPtr beaconCore = OSG::Transform::create();
    OSG::Matrix at;
    at.setTranslate(eye);
    beaconCore->setMatrix(at);
    beacon->setCore(beaconCore);
    OSG::OrthographicCameraRecPtr camera = OSG::OrthographicCamera::create();
    camera->setBeacon(beacon);
    camera->setVerticalSize(verticalSize);
    camera->setNear(1.f);
    camera->setFar(far);
    OSG::SolidBackgroundRecPtr solid = OSG::SolidBackground::create();
    solid->setColor(background);
    OSG::ViewportRecPtr viewport = OSG::Viewport::create();
    viewport->setRoot(root);
    viewport->setCamera(camera);
    viewport->setBackground(solid);
    window->addPort(viewport);
    return CellView{camera, beacon};
}

inline CellView addCellView(OSG::Window* window, OSG::Node* root, float side)
{
    return addOrthographicView(window, root, OSG::Vec3f(side / 2.f, side * 0.375f, 10.f), side * 0.8f, 20.f,
                               OSG::Color3f(0.2f, 0.2f, 0.2f));
}

} // namespace Bench
