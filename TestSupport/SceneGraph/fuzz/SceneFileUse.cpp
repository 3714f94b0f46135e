#include "SceneFileUse.h"

#include "OSGGeometry.h"
#include "OSGHeadlessWindow.h"
#include "OSGIntersectAction.h"
#include "OSGLine.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleGeometry.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGTraverse.h"
#include "OSGTriangleIterator.h"
#include "OSGViewport.h"

#include <cmath>

namespace OSGFuzz
{

namespace
{

struct Rig
{
    OSG::HeadlessWindowRecPtr    window;
    OSG::ViewportRecPtr          viewport;
    OSG::NodeRecPtr              beacon;
    OSG::TransformRecPtr         placement;
    OSG::PerspectiveCameraRecPtr camera;
    OSG::NodeRecPtr              plane;
    OSG::RenderAction*           render = nullptr;
    OSG::IntersectAction*        pick   = nullptr;
};

// Never destroyed: the containers must outlive every scene, and the process ends with
// the fuzzer.
Rig* theRig = nullptr;

bool finite(const OSG::Pnt3f& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

bool prepareSceneUse()
{
    if(theRig != nullptr)
        return theRig->window != nullptr;
    theRig       = new Rig;
    theRig->pick = OSG::IntersectAction::create();

    OSG::HeadlessWindowRecPtr window = OSG::HeadlessWindow::create();
    window->resize(32, 32);
    window->init();
    if(!window->isValid())
    {
        OSG::commitChanges();
        return false;
    }
    theRig->window    = window;
    theRig->placement = OSG::Transform::create();
    theRig->beacon    = OSG::Node::create();
    theRig->beacon->setCore(theRig->placement);
    theRig->camera = OSG::PerspectiveCamera::create();
    theRig->camera->setBeacon(theRig->beacon);
    theRig->camera->setFov(0.8f);
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
    theRig->viewport                      = OSG::Viewport::create();
    theRig->viewport->setCamera(theRig->camera);
    theRig->viewport->setBackground(background);
    window->addPort(theRig->viewport);
    theRig->render = OSG::RenderAction::create();
    theRig->render->getFrameBudget().setMinTargetBytes(SceneUseTargetBytes);
    // The first geometry drawn makes the default materials every later frame shares.
    theRig->plane = OSG::Node::create();
    theRig->plane->setCore(OSG::GeometryRecPtr(OSG::makePlaneGeo(1.f, 1.f, 1, 1)));
    useScene(theRig->plane);
    OSG::commitChanges();
    return true;
}

void useScene(OSG::Node* root)
{
    if(root == nullptr)
        return;
    prepareSceneUse();
    OSG::commitChanges();

    // Size: the volume, and the triangles of every geometry (bounded: a forged length may
    // promise billions).
    root->updateVolume();
    OSG::traverse(root, [](OSG::Node* node) {
        if(auto* geo = dynamic_cast<OSG::Geometry*>(node->getCore()))
        {
            OSG::UInt32 walked = 0;
            for(OSG::TriangleIterator it = geo->beginTriangles(); !it.isAtEnd() && walked < 4096; ++it, ++walked)
                (void)it.getPosition(0);
        }
        return OSG::ActionBase::Continue;
    });

    OSG::Pnt3f center(0.f, 0.f, 0.f), low, high;
    float      radius = 1.f;
    root->getVolume().getBounds(low, high);
    if(!root->getVolume().isEmpty() && finite(low) && finite(high))
    {
        root->getVolume().getCenter(center);
        radius = std::max(1e-3f, (high - low).length() / 2.f);
        if(!std::isfinite(radius))
            radius = 1.f;
    }

    // Pick: a ray through the centre along -z, and one from the origin along +z.
    theRig->pick->setLine(OSG::Line(center + OSG::Vec3f(0.f, 0.f, 2.f * radius), OSG::Vec3f(0.f, 0.f, -1.f)));
    theRig->pick->apply(root);
    theRig->pick->setLine(OSG::Line(OSG::Pnt3f(0.f, 0.f, 0.f), OSG::Vec3f(0.f, 0.f, 1.f)));
    theRig->pick->apply(root);

    // Draw one frame with the scene in view.
    if(theRig->window == nullptr)
        return;
    OSG::Matrix m;
    m.setTranslate(center[0], center[1], center[2] + 3.f * radius);
    theRig->placement->setMatrix(m);
    theRig->camera->setNear(radius / 100.f);
    theRig->camera->setFar(radius * 10.f);
    theRig->viewport->setRoot(root);
    OSG::commitChanges();
    theRig->window->activate();
    theRig->window->render(theRig->render);
    // A frame of the rig's own plane: the render action lets go of the scene's last
    // state, as a viewer's next scene would make it.
    theRig->viewport->setRoot(theRig->plane);
    OSG::commitChanges();
    theRig->window->render(theRig->render);
    theRig->viewport->setRoot(nullptr);
    OSG::commitChanges();
}

} // namespace OSGFuzz
