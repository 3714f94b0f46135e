// Frame time of the colour-mapping stage against the forward stage, in the same run, on
// the headless window: a point cloud of N points filling a 1024 x 768 view, drawn by a
// forward stage, by the colour-mapping stage with all three passes, and by the
// colour-mapping stage with the G-buffer pass off (only the two screen passes, as when
// the range or the map changes without the scene). Prints the median ms per frame of
// each and the ratios to the forward stage. Then what one, five, and four colour-mapping
// stages with an HDR stage (as the pipelines of one view) spend of the render action's frame
// budget at 1920 x 1080, and how much the process's resident memory grew for them.
//   ColorMappingBenchmark [points] [frames]      (default 1000000 and 20)
#include "../support/HeadlessBenchWindow.h"
#include "../support/ProcessMemory.h"

#include "OSGColorMappingStage.h"
#include "OSGForwardStage.h"
#include "OSGFrameBudget.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGHeadlessWindow.h"
#include "OSGImage.h"
#include "OSGInit.h"
#include "OSGOrthographicCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace OSG;

namespace {

// N points on a wavy sheet over [0, 4] x [0, 3], height in z.
NodeTransitPtr makeCloud(int points)
{
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    const int side = int(std::ceil(std::sqrt(points * 4.0 / 3.0)));
    for (int i = 0; i < points; ++i) {
        const float x = 4.f * float(i % side) / float(side);
        const float y = 4.f * float(i / side) / float(side);
        pos->push_back(Pnt3f(x, y, 0.25f * std::sin(3.f * x) * std::cos(2.f * y)));
    }
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_POINTS));
    lengths->push_back(UInt32(points));
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(pos);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

TextureObjChunkTransitPtr makeColorMap()
{
    std::vector<UInt8> texels;
    for (int i = 0; i < 256; ++i)
        texels.insert(texels.end(), {UInt8(i), UInt8(255 - std::abs(2 * i - 255)), UInt8(255 - i)});
    ImageRecPtr image = Image::create();
    image->set(Image::OSG_RGB_PF, 256, 1, 1, 1, 1, 0.0, texels.data());
    TextureObjChunkTransitPtr map = TextureObjChunk::create();
    map->setImage(image);
    map->setMinFilter(GL_LINEAR);
    map->setMagFilter(GL_LINEAR);
    return map;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The colour-mapping stage over the cloud's heights.
ColorMappingStageTransitPtr makeMappingStage()
{
    ColorMappingStageTransitPtr mapping = ColorMappingStage::create();
    mapping->setShaderPath(VYR_SHADER_DIR);
    TextureObjChunkRecPtr colorMap = makeColorMap();
    mapping->setColorMapTexture(colorMap);
    mapping->setColorMappingMin(-0.25f);
    mapping->setInvColorMappingSpan(2.f);
    return mapping;
}

// A 1920 x 1080 window whose view draws stages side by side over a cloud, as a view's pipelines
// draw them: prints what a frame of each set of stages spends of the frame budget, and how much
// the process's resident memory grew since the window was made (the software renderer keeps
// the targets in the program's memory).
class BudgetView
{
public:
    BudgetView(Node* cloud, Camera* camera, Background* background)
        : _before(Bench::statusKb("VmRSS:"))
        , _cloud(cloud)
    {
        _window = HeadlessWindow::create();
        _window->resize(1920, 1080);
        _window->init();
        _root = Node::create();
        _root->setCore(GroupRecPtr(Group::create()));
        ViewportRecPtr viewport = Viewport::create();
        viewport->setRoot(_root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        _window->addPort(viewport);
        _action = RenderAction::create();
    }
    ~BudgetView()
    {
        _window->clearPorts();
        commitChanges();
    }

    void print(const char* what, const std::vector<StageRecPtr>& stages)
    {
        while (_root->getNChildren() > 0)
            _root->subChild(0u);
        for (Stage* stage : stages) {
            NodeRecPtr node = Node::create();
            node->setCore(stage);
            node->addChild(NodeRecPtr(cloneTree(_cloud)));
            _root->addChild(node);
        }
        // The first frame builds the programs, the second is as every later one.
        for (int frame = 0; frame < 2; ++frame) {
            commitChanges();
            _window->render(_action);
            glFinish();
        }
        const FrameBudget& budget = _action->getFrameBudget();
        const double bytes = double(budget.getSpent(FrameBudget::TargetBytes));
        std::printf("%-36s %7.1f MiB of targets (%5.1f bytes a pixel), %2llu passes; resident memory +%.0f MiB\n", what,
                    bytes / 1048576.0, bytes / (1920.0 * 1080.0),
                    static_cast<unsigned long long>(budget.getSpent(FrameBudget::Passes)),
                    double(Bench::statusKb("VmRSS:") - _before) / 1024.0);
    }

private:
    long _before;
    NodeRecPtr _cloud;
    HeadlessWindowRecPtr _window;
    NodeRecPtr _root;
    RenderActionRefPtr _action;
};

} // namespace

int main(int argc, char** argv)
{
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    if (points < 1 || frames < 1) {
        std::fprintf(stderr, "usage: ColorMappingBenchmark [points >= 1] [frames >= 1]\n");
        return 1;
    }
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(1024, 768);
        if (window == nullptr)
            return 1;
        std::printf("renderer: %s, %d points, 1024 x 768\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    points);

        NodeRecPtr cloud = makeCloud(points);
        NodeRecPtr beacon = Node::create();
        TransformRecPtr beaconCore = Transform::create();
        Matrix eye;
        eye.setTranslate(2.f, 1.5f, 5.f);
        beaconCore->setMatrix(eye);
        beacon->setCore(beaconCore);
        OrthographicCameraRecPtr camera = OrthographicCamera::create();
        camera->setBeacon(beacon);
        camera->setVerticalSize(3.f);
        camera->setNear(1.f);
        camera->setFar(10.f);
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.2f, 0.2f, 0.2f));

        ForwardStageRecPtr forward = ForwardStage::create();
        forward->setBackground(background);
        ColorMappingStageRecPtr mapping = makeMappingStage();

        NodeRecPtr root = Node::create();
        root->setCore(forward);
        root->addChild(cloud);
        root->addChild(beacon);

        ViewportRecPtr viewport = Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);
        RenderActionRefPtr action = RenderAction::create();

        auto time = [&](const std::function<void()>& before) {
            before();
            commitChanges();
            window->render(action); // builds what the first frame needs
            glFinish();
            std::vector<double> ms;
            for (int f = 0; f < frames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                commitChanges();
                window->render(action);
                glFinish();
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            return median(ms);
        };
        const double forwardMs = time([] {});
        const double mappingMs = time([&] { root->setCore(mapping); });
        const double screenMs = time([&] { mapping->setUpdateGBuffer(false); });
        std::printf("forward stage:                    %8.2f ms/frame\n", forwardMs);
        std::printf("colour mapping, all passes:       %8.2f ms/frame (%.2f x forward)\n", mappingMs,
                    mappingMs / forwardMs);
        std::printf("colour mapping, screen passes:    %8.2f ms/frame (%.2f x forward)\n", screenMs,
                    screenMs / forwardMs);
        window->clearPorts();

        FrameBudget budget;
        budget.setFramePixels(1920 * 1080);
        std::printf("frame budget at 1920 x 1080:       %8.1f MiB of targets (%.1f MiB at 320 bytes a pixel)\n",
                    double(budget.getFrameLimit(FrameBudget::TargetBytes)) / 1048576.0,
                    1920.0 * 1080.0 * 320.0 / 1048576.0);
        NodeRecPtr budgetCloud = makeCloud(std::min(points, 100000));
        BudgetView view(budgetCloud, camera, background);
        std::vector<StageRecPtr> stages;
        stages.push_back(StageRecPtr(makeMappingStage().get()));
        view.print("one colour-mapping stage:", stages);
        while (stages.size() < 5)
            stages.push_back(StageRecPtr(makeMappingStage().get()));
        view.print("five colour-mapping stages:", stages);
        HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStage::create();
        hdr->setShaderPath(VYR_SHADER_DIR);
        stages.back() = StageRecPtr(hdr.get());
        view.print("four colour-mapping and an HDR stage:", stages);
    }
    osgExit();
    return 0;
}
