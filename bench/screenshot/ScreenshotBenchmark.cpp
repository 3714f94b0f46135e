// A large screenshot of the render view against plain frames, in the same run: N geometry nodes (each
// its own Transform and 100 lit triangles) in the default model's scene; the view captures W x H
// pixels in tiles of 1024 x 1024, and beside it paints the same number of frames at 1024 x 1024.
// Prints both times and the capture's peak memory above what the process held before it, against the
// goal: at most 1.5 x (the final image's bytes plus one tile's).
//   ScreenshotBenchmark [nodes] [width] [height]      (default 10000, 8000 and 6000)
// Run it under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" bench/ScreenshotBenchmark

#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "OSGRenderView.h"
#include "OSGViewerWindow.h"
#include "ViewerOptions.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGInit.h"
#include "OSGSimpleMaterial.h"
#include "OSGThread.h"
#include "OSGTransform.h"

#include <QApplication>
#include <QDir>

#include <boost/program_options/parsers.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const int Columns = 10, Rows = 5; // 100 triangles per node
const int TileSide = 1024;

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
    distance = side * 0.375f / std::tan(0.3926991f) * 1.05f;
    return root;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

// Starts a new peak: the kernel sets the peak resident size back to the current one.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 1;
    }
    const int nodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const OSG::UInt32 width = argc > 2 ? static_cast<OSG::UInt32>(std::max(1, std::atoi(argv[2]))) : 8000;
    const OSG::UInt32 height = argc > 3 ? static_cast<OSG::UInt32>(std::max(1, std::atoi(argv[3]))) : 6000;
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    {
        const std::string home = QDir::tempPath().toStdString() + "/vyr_screenshot_bench";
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

        OSGViewerWindow window(&kernel, nullptr, "Viewer_Bench", false, 0, ClusterSettings());
        OSGRenderView* view = window.getOSGRenderView();
        view->setRedrawTimerActive(false);
        view->setParent(nullptr);
        view->resize(TileSide, TileSide);
        view->QWidget::show();
        for (int i = 0; i < 20; ++i)
            app.processEvents();
        view->setPostRenderCallback([] { glFinish(); });
        OSG::commitChanges();

        const OSG::UInt32 tiles = ((width + TileSide - 1) / TileSide) * ((height + TileSide - 1) / TileSide);
        std::printf("scene: %d geometry nodes, %d triangles each, %ld triangles in all; screenshot %u x %u in %u "
                    "tiles\n",
                    nodes, 2 * Columns * Rows, long(nodes) * 2 * Columns * Rows, width, height, tiles);
        for (int i = 0; i < 3; ++i)
            view->updateGL();

        auto start = std::chrono::steady_clock::now();
        for (OSG::UInt32 i = 0; i < tiles; ++i)
            view->updateGL();
        const double framesMs = msSince(start);

        const bool peakReset = resetPeak();
        const long before = statusKiB("VmRSS");
        OSG::ImageRecPtr image;
        start = std::chrono::steady_clock::now();
        const bool taken = view->takeScreenshot(view->getWindow(), view->getRenderAction(), width, height, image);
        const double shotMs = msSince(start);
        const long peak = statusKiB("VmHWM");

        const double imageMiB = double(width) * height * 3 / (1024.0 * 1024.0);
        const double tileMiB = double(TileSide) * TileSide * 3 / (1024.0 * 1024.0);
        const double peakMiB = (peak - before) / 1024.0;
        std::printf("screenshot %s: %10.1f ms   %u frames at %d x %d: %10.1f ms   ratio %.3f\n",
                    taken ? "taken" : "FAILED", shotMs, tiles, TileSide, TileSide, framesMs, shotMs / framesMs);
        std::printf("peak memory above the start of the capture %8.1f MiB%s   image %8.1f MiB + tile %5.1f MiB   "
                    "ratio %.3f (goal: at most 1.5)\n",
                    peakMiB, peakReset ? "" : " (peak not reset: whole-process peak)", imageMiB, tileMiB,
                    peakMiB / (imageMiB + tileMiB));
        image = nullptr;
        view->setPostRenderCallback(nullptr);
        model->getSceneNode()->subChild(placed);
    }
    OSG::osgExit();
    return 0;
}
