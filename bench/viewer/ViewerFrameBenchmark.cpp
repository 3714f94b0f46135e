// Frame time of the render view against the render action alone, in the same run: N geometry
// nodes (each its own Transform and 100 lit triangles) in the default model's scene, drawn by the
// viewer window's render view at 1280 x 800 (forward pipeline, tools and front passes, gizmo port),
// and the same scene drawn by a render action into a viewport of the headless window of that size.
// Prints the median ms per frame of both and their ratio (goal: the view's own work within 1.15x).
//   ViewerFrameBenchmark [nodes] [frames]      (default 10000 and 30)

#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "OSGRenderView.h"
#include "OSGViewerWindow.h"
#include "ViewerOptions.h"

#include "OSGDirectionalLight.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"

#include <QApplication>
#include <QDir>

#include <boost/program_options/parsers.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = 1280, Height = 800;
const int Columns = 10, Rows = 5; // 100 triangles per node

OSG::GeometryTransitPtr makeCell(OSG::SimpleMaterial* material)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr nor = GeoVec3fProperty::create();
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    for (int y = 0; y <= Rows; ++y)
        for (int x = 0; x <= Columns; ++x) {
            const float fx = x / float(Columns), fy = y / float(Rows);
            pos->push_back(Pnt3f(fx, fy * 0.5f, 0.1f * fx * (1.f - fx)));
            Vec3f n(-0.1f * (1.f - 2.f * fx), 0.f, 1.f);
            n.normalize();
            nor->push_back(n);
        }
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x) {
            const UInt32 a = y * (Columns + 1) + x, b = a + 1, c = a + Columns + 1, d = c + 1;
            for (UInt32 i : {a, b, d, a, d, c})
                idx->push_back(i);
        }
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_TRIANGLES));
    lengths->push_back(UInt32(idx->size()));
    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(pos);
    geo->setNormals(nor);
    geo->setIndices(idx);
    geo->setMaterial(material);
    return geo;
}

// A grid of nodes centred on the view axis at z = -distance, filling the start pose's view.
OSG::NodeTransitPtr makeScene(int nodes, float& distance)
{
    using namespace OSG;
    const int side = int(std::ceil(std::sqrt(double(nodes))));
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setDiffuse(Color3f(0.8f, 0.6f, 0.3f));
    NodeTransitPtr root = Node::create();
    root->setCore(Group::create());
    for (int i = 0; i < nodes; ++i) {
        Matrix m;
        m.setTranslate(float(i % side) - side / 2.f, float(i / side) * 0.75f - side * 0.375f, 0.f);
        TransformRecPtr xform = Transform::create();
        xform->setMatrix(m);
        NodeRecPtr leaf = Node::create();
        leaf->setCore(makeCell(material));
        NodeRecPtr node = Node::create();
        node->setCore(xform);
        node->addChild(leaf);
        root->addChild(node);
    }
    // 45 degrees vertical field of view: the grid's height fills the view.
    distance = side * 0.375f / std::tan(0.3926991f) * 1.05f;
    return root;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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
        const std::string home = QDir::tempPath().toStdString() + "/vyr_viewer_bench";
        KernelAPI kernel(home + "/bin", home + "/data", home + "/Plugins", false, {}, {});
        namespace po = boost::program_options;
        po::options_description options(viewerOptionsCaption);
        createViewerOptions(options);
        po::store(po::command_line_parser(std::vector<std::string>{}).options(options).run(), kernel.getVariablesMap());
        std::shared_ptr<IOSGModel> model = OSGModel::create(kernel.getPluginFactory(), kernel.getEventSystem(),
                                                            "default", ModelRegistry::defaultModelId());
        kernel.getModelRegistry()->addModel(model);

        float distance = 0.f;
        OSG::NodeRecPtr scene = makeScene(nodes, distance);
        OSG::TransformRecPtr place = OSG::Transform::create();
        OSG::Matrix m;
        m.setTranslate(0.f, 0.f, -distance);
        place->setMatrix(m);
        OSG::NodeRecPtr placed = OSG::Node::create();
        placed->setCore(place);
        placed->addChild(scene);
        model->getSceneNode()->addChild(placed);

        // The viewer window with its render view at 1280 x 800.
        OSGViewerWindow window(&kernel, nullptr, "Viewer_Bench", false, 0, ClusterSettings());
        OSGRenderView* view = window.getOSGRenderView();
        view->setRedrawTimerActive(false);
        view->setParent(nullptr);
        view->resize(Width, Height);
        view->QWidget::show();
        for (int i = 0; i < 20; ++i)
            app.processEvents();
        view->setPostRenderCallback([] { glFinish(); });

        // The render action alone over the same scene on the headless window.
        OSG::HeadlessWindowRecPtr headless = OSG::HeadlessWindow::create();
        headless->init();
        headless->resize(Width, Height);
        OSG::DirectionalLightRecPtr light = OSG::DirectionalLight::create();
        light->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
        OSG::NodeRecPtr lit = OSG::Node::create();
        lit->setCore(light);
        OSG::VisitSubTreeRecPtr visit = OSG::VisitSubTree::create();
        visit->setSubTreeRoot(model->getAppearanceNode());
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
                    2 * Columns * Rows, long(nodes) * 2 * Columns * Rows, Width, Height);
        for (int i = 0; i < 3; ++i) {
            view->updateGL();
            headless->render(action);
            glFinish();
        }
        std::vector<double> viewTimes, actionTimes;
        for (int i = 0; i < frames; ++i) {
            auto start = std::chrono::steady_clock::now();
            view->updateGL();
            viewTimes.push_back(msSince(start));
            start = std::chrono::steady_clock::now();
            headless->render(action);
            glFinish();
            actionTimes.push_back(msSince(start));
        }
        const double viewMs = median(viewTimes), actionMs = median(actionTimes);
        std::printf("render view %8.2f ms/frame   render action alone %8.2f ms/frame   ratio %.3f (goal: at most "
                    "1.15)\n",
                    viewMs, actionMs, viewMs / actionMs);
        headless->deactivate();
        view->setPostRenderCallback(nullptr);
        model->getSceneNode()->subChild(placed);
    }
    OSG::osgExit();
    return 0;
}
