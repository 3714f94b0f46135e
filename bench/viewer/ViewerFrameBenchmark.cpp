// Frame time of the render view against the render action alone, in the same run: N geometry
// nodes (each its own Transform and 100 lit triangles) in the default model's scene, drawn by the
// viewer window's render view at 1280 x 800 (forward pipeline, tools and front passes, gizmo port),
// and the same scene drawn by a render action into a viewport of the headless window of that size.
// Prints the median ms per frame of both and their ratio (goal: the view's own work within 1.15x).
//   ViewerFrameBenchmark [nodes] [frames]      (default 10000 and 30)

#include "../support/Timing.h"
#include "../support/ViewerBench.h"

#include "OSGDirectionalLight.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = 1280, Height = 800;

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 1;
    }
    const int nodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int frames = argc > 2 ? std::max(3, std::atoi(argv[2])) : 30;
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    {
        // The viewer window with its render view at 1280 x 800.
        Bench::ViewerBench bench("vyr_viewer_bench", nodes, Width, Height);
        OSGRenderView* view = bench.view;

        // The render action alone over the same scene on the headless window.
        OSG::HeadlessWindowRecPtr headless = OSG::HeadlessWindow::create();
        headless->init();
        headless->resize(Width, Height);
        OSG::DirectionalLightRecPtr light = OSG::DirectionalLight::create();
        light->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
        OSG::NodeRecPtr lit = OSG::Node::create();
        lit->setCore(light);
        OSG::VisitSubTreeRecPtr visit = OSG::VisitSubTree::create();
        visit->setSubTreeRoot(bench.model->getAppearanceNode());
        OSG::NodeRecPtr visitNode = OSG::Node::create();
        visitNode->setCore(visit);
        lit->addChild(visitNode);
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setFov(0.7853982f);
        camera->setNear(0.01f);
        camera->setFar(1000.f);
        OSG::NodeRecPtr beacon = OSG::Node::create();
        beacon->setCore(OSG::Transform::create());
        camera->setBeacon(beacon);
        light->setBeacon(beacon);
        OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
        OSG::ViewportRecPtr port = OSG::Viewport::create();
        port->setRoot(lit);
        port->setCamera(camera);
        port->setBackground(background);
        headless->addPort(port);
        OSG::RenderActionRefPtr action = OSG::RenderAction::create();
        OSG::commitChanges();

        std::printf("scene: %d geometry nodes, %d triangles each, %ld triangles in all, %d x %d\n", nodes,
                    Bench::CellTriangles, long(nodes) * Bench::CellTriangles, Width, Height);
        for (int i = 0; i < 3; ++i) {
            view->updateGL();
            headless->render(action);
            glFinish();
        }
        std::vector<double> viewTimes, actionTimes;
        for (int i = 0; i < frames; ++i) {
            auto start = std::chrono::steady_clock::now();
            view->updateGL();
            viewTimes.push_back(Bench::msSince(start));
            start = std::chrono::steady_clock::now();
            headless->render(action);
            glFinish();
            actionTimes.push_back(Bench::msSince(start));
        }
        const double viewMs = Bench::median(viewTimes), actionMs = Bench::median(actionTimes);
        std::printf("render view %8.2f ms/frame   render action alone %8.2f ms/frame   ratio %.3f (goal: at most "
                    "1.15)\n",
                    viewMs, actionMs, viewMs / actionMs);
        headless->deactivate();
    }
    OSG::osgExit();
    return 0;
}
