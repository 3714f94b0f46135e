// Picking in a scene of 1,000 objects (lat-long spheres of about 1,000 triangles each, so about a
// million triangles) seen from a camera that frames them all: the same clicks once through the
// selection handler (view ray, intersection of the scene content, and the selection command on the
// model's undo stack) and once as the intersect action alone on the same rays. Prints the time per
// pick of each and their ratio.
//   PickingBenchmark [picks] [objects per side]      (default 2000 picks, 32 x 32 objects)
#include "../support/Placement.h"

#include "EventSystem.h"
#include "OSGModel.h"
#include "SelectionActionHandler.h"
#include "ViewerStubs.h"

#include "OSGCamera.h"
#include "OSGGeometry.h"
#include "OSGInit.h"
#include "OSGIntersectAction.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"
#include "OSGTriangleIterator.h"
#include "OSGViewport.h"

#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// A viewer that has nothing but its viewport.
class ViewportViewer : public ViewerStubs::Viewer
{
public:
    explicit ViewportViewer(OSG::Viewport* port)
        : m_port(port)
    {}
    OSG::Viewport* getViewport() override { return m_port; }

private:
    OSG::Viewport* m_port;
};

OSG::NodeRecPtr placedSphere(float x, float y, float z, std::size_t& triangles)
{
    OSG::GeometryRecPtr sphere = OSG::makeLatLongSphereGeo(26, 20, 0.45f);
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(sphere);
    for (OSG::TriangleIterator it = sphere->beginTriangles(); it != sphere->endTriangles(); ++it)
        ++triangles;
    OSG::NodeRecPtr placed = Bench::placedAt(x, y, z);
    placed->addChild(node);
    return placed;
}

template <class Work>
double msPerPick(const std::vector<std::pair<int, int>>& pixels, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [x, y] : pixels)
        work(x, y);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ms / static_cast<double>(pixels.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int picks = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int side = argc > 2 ? std::atoi(argv[2]) : 32;
    OSG::osgInit(0, nullptr);
    {
        EventSystem events;
        std::shared_ptr<IOSGModel> model = OSGModel::create(nullptr, &events, "bench", boost::uuids::uuid{});
        std::size_t triangles = 0;
        int objects = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side && objects < 1000; ++column, ++objects)
                model->getSceneNode()->addChild(placedSphere(float(column) - 0.5f * float(side - 1),
                                                             float(row) - 0.5f * float(side - 1),
                                                             -0.3f * float((row * 7 + column * 3) % 5), triangles));

        // A camera 40 units in front of the grid that frames it in a 1280 x 800 window.
        OSG::NodeRecPtr beacon = OSG::Node::create();
        OSG::TransformRecPtr eye = OSG::Transform::create();
        OSG::Matrix matrix;
        matrix.setTranslate(0.f, 0.f, 40.f);
        eye->setMatrix(matrix);
        beacon->setCore(eye);
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.9f);
        camera->setNear(0.5f);
        camera->setFar(200.f);
        OSG::ViewportRecPtr port = OSG::Viewport::create();
        port->setCamera(camera);
        OSG::PassiveWindowRecPtr window = OSG::PassiveWindow::create();
        window->resize(1280, 800);
        window->addPort(port);
        ViewportViewer viewer(port);
        HI::SelectionActionHandler handler("Selection", &viewer, model);

        std::mt19937 random(7);
        std::uniform_int_distribution<int> across(0, 1279), down(0, 799);
        std::vector<std::pair<int, int>> pixels(static_cast<std::size_t>(picks));
        for (auto& pixel : pixels)
            pixel = {across(random), down(random)};

        OSG::NodeRecPtr content = model->getFileRootNode();
        int hits = 0;
        const auto intersectAlone = [&](int x, int y) {
            OSG::Line ray;
            camera->calcViewRay(ray, x, y, *port);
            OSG::IntersectActionRefPtr action(OSG::IntersectAction::create());
            action->setLine(ray, 1e30f);
            action->apply(content);
            hits += action->didHit() ? 1 : 0;
        };
        const auto throughHandler = [&](int x, int y) {
            handler.handleAction(HI::SelectionActionHandler::PickSelection, x, y, nullptr);
        };
        // Warm both paths once, then measure them in turns so that neither gets the warmer caches.
        msPerPick(pixels, intersectAlone);
        msPerPick(pixels, throughHandler);
        double alone = 0, handled = 0;
        for (int round = 0; round < 3; ++round) {
            hits = 0;
            alone += msPerPick(pixels, intersectAlone);
            model->getUndoStack()->clear();
            handled += msPerPick(pixels, throughHandler);
        }
        alone /= 3;
        handled /= 3;
        std::printf("scene: %d objects, %zu triangles; %d picks, %d hits\n", objects, triangles, picks, hits);
        std::printf("%-44s %9.4f ms per pick\n", "intersect action alone", alone);
        std::printf("%-44s %9.4f ms per pick\n", "through the selection handler", handled);
        std::printf("%-44s %9.2fx (goal: within 1.20x)\n", "handler / intersect action", handled / alone);
    }
    OSG::osgExit();
    return 0;
}
