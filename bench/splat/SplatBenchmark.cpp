// Frame time of the splatting stage against plain GL_POINTS of the same cloud, in one
// run, on the headless window: a cloud of N points (half on a sphere, half on a plane
// behind it, two colours), drawn once as GL_POINTS and once through the stage, each the
// median of alternating frames (glFinish closes every frame). Then the passes of one
// splatting frame replayed one by one, each timed the same way, so the figures show
// where the time goes; the projection pass is what remains of the frame.
//   SplatBenchmark [points] [width] [height] [frames]   (default 1000000 1024 768 5)
#include "../support/HeadlessBenchWindow.h"
#include "OSGAutoSplatsStage.h"
#include "OSGAutoSplatsStageData.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSolidBackground.h"
#include "OSGStagesmithMedia.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace OSG;

namespace {

// The stage's draw callbacks, replayed one by one.
class SplatsPasses : public AutoSplatsStage
{
public:
    using AutoSplatsStage::attribute;
    using AutoSplatsStage::composite;
    using AutoSplatsStage::covarianceAccumulation;
    using AutoSplatsStage::distribution;
    using AutoSplatsStage::eigenDecomposition;
    using AutoSplatsStage::finalDistribution;
    using AutoSplatsStage::gathering;
    using AutoSplatsStage::histogramBinning;
    using AutoSplatsStage::initialRadiusEstimation;
    using AutoSplatsStage::normalization;
    using AutoSplatsStage::visibility;
};

// Builds both halves into one geometry with a single GL_POINTS primitive, so the plain frame and
// the splatting frame draw exactly the same points.
NodeTransitPtr makeCloud(int count)
{
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    GeoColor3fPropertyRecPtr colors = GeoColor3fProperty::create();
    const int onSphere = count / 2;
    for (int i = 0; i < onSphere; ++i) {
        // Heights are the midpoints of equal bands, and equal bands of a sphere have equal area,
        // so the points cover it evenly. With onSphere = 4, y runs 0.75, 0.25, -0.25, -0.75 and
        // never reaches a pole.
        const float y = 1.f - 2.f * (i + 0.5f) / onSphere;
        // The max keeps a rounding error near the poles from handing sqrt a negative value.
        const float r = std::sqrt(std::max(0.f, 1.f - y * y));
        // A constant turn of about 2.4 radians per point winds them in a spiral, so neighbours in
        // height lie apart around the axis.
        const float a = 2.39996323f * i;
        positions->push_back(Pnt3f(1.5f * r * std::cos(a), 1.5f * y, 1.5f * r * std::sin(a)));
        colors->push_back(Color3f(1.f, 0.5f, 0.f));
    }
    // The plane is a square grid, so its side is rounded down and the cloud can hold slightly
    // fewer points than count: for 1000000 the side is 707, giving 499849 plane points and 999849
    // in all.
    const int side = static_cast<int>(std::sqrt(static_cast<float>(count - onSphere)));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            // At z = -2 the plane lies behind the sphere, whose radius of 1.5 ends at z = -1.5, so
            // part of it is hidden from the camera on the positive z axis.
            positions->push_back(Pnt3f(-3.f + 6.f * i / side, -2.5f + 5.f * j / side, -2.f));
            colors->push_back(Color3f(0.2f, 0.4f, 1.f));
        }
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_POINTS));
    // Taken from the filled property, not from count, since the grid may have dropped a few
    // points.
    lengths->push_back(UInt32(positions->size()));
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setColors(colors);
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    // The geometry has no normals to light with, so the point colours are shown as they are.
    material->setLit(false);
    geo->setMaterial(material);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; for an
// even size the upper of the two middle values is returned, index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1024;
    const int height = argc > 3 ? std::atoi(argv[3]) : 768;
    // At least one frame, so that median always has a value to pick.
    const int frames = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    osgInit(argc, argv);
    {
        // The block opened here drops the references to window, scene and action before osgExit
        // runs.
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(width, height);
        if (window == nullptr)
            return 1;
        window->activate();

        NodeRecPtr root = Node::create();
        root->setCore(Group::create());
        TransformRecPtr beaconCore = Transform::create();
        Matrix m;
        m.setTranslate(0.f, 0.f, 6.f);
        beaconCore->setMatrix(m);
        NodeRecPtr beacon = Node::create();
        beacon->setCore(beaconCore);
        root->addChild(beacon);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.7853982f);
        camera->setNear(0.1f);
        camera->setFar(100.f);
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.2f, 0.2f, 0.2f));
        ViewportRecPtr viewport = Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);
        RenderActionRefPtr action = RenderAction::create();

        NodeRecPtr cloud = makeCloud(points);
        AutoSplatsStageRecPtr stage = AutoSplatsStage::create();
        stage->setShaderPath(stagesmithShaderFolder());
        NodeRecPtr stageNode = Node::create();
        stageNode->setCore(stage);

        // Scene changes are committed before the clock starts, so the graph edits made by show are
        // not timed as part of committing. The glFinish makes the time include the GPU's work, not
        // just the issuing of calls.
        auto frame = [&]() {
            commitChanges();
            const auto start = std::chrono::steady_clock::now();
            window->render(action);
            glFinish();
            return msSince(start);
        };
        // Moves the one cloud node between the root and the stage node. Calls have to alternate,
        // beginning with true, because each call first removes what the previous one left under
        // the root; the counted pointers keep the detached nodes alive meanwhile.
        auto show = [&](bool splats) {
            root->subChild(splats ? cloud : stageNode);
            if (splats) {
                if (stageNode->getNChildren() == 0)
                    stageNode->addChild(cloud);
                root->addChild(stageNode);
            } else {
                stageNode->subChild(cloud);
                root->addChild(cloud);
            }
        };

        root->addChild(cloud);
        frame(); // first frame: uploads
        show(true);
        frame(); // first frame: stage data and programs
        std::vector<double> plain, splat;
        // Alternating the two kinds spreads any drift in machine speed over both. The loop ends on
        // a splatting frame, whose stage data the replay below works on.
        for (int i = 0; i < frames; ++i) {
            show(false);
            plain.push_back(frame());
            show(true);
            splat.push_back(frame());
        }
        const double plainMs = median(plain), splatMs = median(splat);
        std::printf("%d points at %d x %d, median of %d frames\n", points, width, height, frames);
        std::printf("  GL_POINTS frame:   %8.1f ms\n", plainMs);
        std::printf("  splatting frame:   %8.1f ms  (%.1fx the GL_POINTS frame, goal 8x)\n", splatMs,
                    splatMs / plainMs);

        // The passes of one frame replayed in the frame's order on what its projection
        // left, so every iteration does the work it does in the frame.
        const int bins = (stage->getEffectiveBinSize() - 1 + width) / stage->getEffectiveBinSize();
        const int binsY = (stage->getEffectiveBinSize() - 1 + height) / stage->getEffectiveBinSize();
        auto timed = [&](void (SplatsPasses::*pass)(DrawEnv*), int w, int h) {
            DrawEnv env;
            env.setWindow(window);
            env.setAction(action);
            // The bounds are the first and last pixel, both included, hence the minus one: a width
            // of 1024 spans 0 to 1023.
            env.setViewportDimension(0, 0, w - 1, h - 1, true);
            // Finishes work still queued from earlier, which would otherwise be charged to this
            // pass.
            glFinish();
            const auto start = std::chrono::steady_clock::now();
            (static_cast<SplatsPasses*>(stage.get())->*pass)(&env);
            glFinish();
            return msSince(start);
        };
        // One line of the report: times is how often the pass runs per frame, and ms collects one
        // total per round, summed over those runs.
        struct Row
        {
            const char* name;
            void (SplatsPasses::*pass)(DrawEnv*);
            int times;
            std::vector<double> ms;
        };
        const int iterations = std::max(0, stage->getMaxIterations());
        // The order matters: the replay addresses the first four rows by index and runs the rest
        // once each, in sequence.
        std::vector<Row> rows = {{"HistogramBinning", &SplatsPasses::histogramBinning, 1, {}},
                                 {"InitialRadiusEstimation", &SplatsPasses::initialRadiusEstimation, 1, {}},
                                 {"Distribution", &SplatsPasses::distribution, iterations, {}},
                                 {"Gathering", &SplatsPasses::gathering, iterations, {}},
                                 {"FinalDistribution", &SplatsPasses::finalDistribution, 1, {}},
                                 {"CovMeanAccumulation", &SplatsPasses::covarianceAccumulation, 1, {}},
                                 {"EigenDecomposition", &SplatsPasses::eigenDecomposition, 1, {}},
                                 {"Visibility", &SplatsPasses::visibility, 1, {}},
                                 {"Attribute", &SplatsPasses::attribute, 1, {}},
                                 {"Normalization", &SplatsPasses::normalization, 1, {}},
                                 {"Compositing", &SplatsPasses::composite, 1, {}}};
        // Null if the action holds no such data for the stage; the replay is then skipped and the
        // rows stay empty.
        AutoSplatsStageData* data =
            dynamic_cast<AutoSplatsStageData*>(action->getDataContainer(stage->getDataSlotId()));
        for (int round = 0; round < frames && data != nullptr; ++round) {
            // Every round starts from the same iteration and point set, whatever the round before
            // left there.
            data->setCurrentIteration(0);
            data->setActivePointSetPass(1);
            auto run = [&](Row& row) {
                // Histogram binning draws into a target with one pixel per bin; the other passes
                // cover the full window.
                const bool histogram = row.pass == &SplatsPasses::histogramBinning;
                return timed(row.pass, histogram ? bins : width, histogram ? binsY : height);
            };
            std::vector<double> once(rows.size(), 0.0);
            once[0] = run(rows[0]);
            once[1] = run(rows[1]);
            // The two passes take turns as a pair, and their times add up: with 3 iterations,
            // once[2] is the sum of three distribution runs.
            for (int i = 0; i < iterations; ++i) {
                once[2] += run(rows[2]);
                once[3] += run(rows[3]);
            }
            for (std::size_t r = 4; r < rows.size(); ++r)
                once[r] = run(rows[r]);
            for (std::size_t r = 0; r < rows.size(); ++r)
                rows[r].ms.push_back(once[r]);
        }
        double replayed = 0.0;
        std::printf("  passes of one splatting frame, replayed in order (median of %d):\n", frames);
        for (const Row& row : rows) {
            if (row.ms.empty())
                continue;
            const double total = median(row.ms);
            replayed += total;
            // The total is per frame and the bracket gives the mean of a single run, so 12 ms over
            // 3 runs prints as 3 x 4.0 ms; a pass with no runs prints 0.0.
            std::printf("    %-24s %8.1f ms (%d x %.1f ms)\n", row.name, total, row.times,
                        row.times > 0 ? total / row.times : 0.0);
        }
        // Not timed itself but a difference of medians: a 40 ms frame with 34 ms replayed leaves 6
        // ms, so noise in any of the other figures ends up here.
        std::printf("    %-24s %8.1f ms (the frame less the passes above: traversal and projection)\n",
                    "PointProjection", splatMs - replayed);
    }
    osgExit();
    return 0;
}
