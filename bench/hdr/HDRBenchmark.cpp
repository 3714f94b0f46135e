// Frame time of the HDR stage against the forward stage, in the same run, on the headless
// window: a wavy mesh of about N triangles filling a 1920 x 1080 view, drawn by a forward
// stage and by the HDR stage with bloom and ambient occlusion (which draws the mesh twice,
// then shrinks, blurs and tone-maps the picture). Prints the median ms per frame of each
// and the ratio, then what the HDR frame spent of the render action's frame budget and what the
// budget's bookkeeping costs against the frame.
//   HDRBenchmark [triangles] [frames]      (default 1000000 and 10)
#include "../support/HeadlessBenchWindow.h"
#include "../support/Timing.h"
#include "../support/TriangleScenes.h"

#include "OSGForwardStage.h"
#include "OSGFrameBudget.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSolidBackground.h"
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

// A grid of side x side vertices over [-2, 2] x [-1.2, 1.2], waved in z, with normals:
// 2 (side - 1)^2 triangles.
NodeTransitPtr makeMesh(int triangles)
{
    const int side = std::max(2, int(std::sqrt(triangles / 2.0)) + 1);
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr nor = GeoVec3fProperty::create();
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = -2.f + 4.f * float(i) / float(side - 1);
            const float y = -1.2f + 2.4f * float(j) / float(side - 1);
            const float z = 0.2f * std::sin(4.f * x) * std::cos(5.f * y);
            pos->push_back(Pnt3f(x, y, z));
            Vec3f n(-0.8f * std::cos(4.f * x) * std::cos(5.f * y), std::sin(4.f * x) * std::sin(5.f * y), 1.f);
            n.normalize();
            nor->push_back(n);
        }
    }
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const UInt32 a = UInt32(j * side + i), b = a + 1, c = a + UInt32(side), d = c + 1;
            for (UInt32 v : {a, b, d, a, d, c})
                idx->push_back(v);
        }
    }
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setLit(false);
    material->setDiffuse(Color3f(0.9f, 0.6f, 0.3f));
    GeometryRecPtr geo = Bench::makeTriangles(pos, nor, idx, material);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

} // namespace

int main(int argc, char** argv)
{
    const int triangles = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    if (triangles < 2 || frames < 1) {
        std::fprintf(stderr, "usage: HDRBenchmark [triangles >= 2] [frames >= 1]\n");
        return 1;
    }
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(1920, 1080);
        if (window == nullptr)
            return 1;
        NodeRecPtr mesh = makeMesh(triangles);
        const auto* geo = dynamic_cast<Geometry*>(mesh->getCore());
        std::printf("renderer: %s, %u triangles, 1920 x 1080\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), unsigned(geo->getIndices()->size() / 3));

        NodeRecPtr beacon = Node::create();
        TransformRecPtr beaconCore = Transform::create();
        Matrix eye;
        eye.setTranslate(0.f, 0.f, 3.f);
        beaconCore->setMatrix(eye);
        beacon->setCore(beaconCore);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.8f);
        camera->setNear(0.5f);
        camera->setFar(10.f);
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.1f, 0.1f, 0.1f));

        ForwardStageRecPtr forward = ForwardStage::create();
        forward->setBackground(background);
        HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStage::create();
        hdr->setShaderPath(VYR_SHADER_DIR);
        hdr->setAmbientOcclusion(true);
        hdr->setAmbientOcclusionRadius(0.02f);
        hdr->setBlurAmount(0.5f);
        hdr->setEffectAmount(0.5f);

        NodeRecPtr root = Node::create();
        root->setCore(forward);
        root->addChild(mesh);
        root->addChild(beacon);

        ViewportRecPtr viewport = Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);
        RenderActionRefPtr action = RenderAction::create();

        auto time = [&]() {
            commitChanges();
            window->render(action); // builds what the first frame needs
            glFinish();
            std::vector<double> ms;
            for (int f = 0; f < frames; ++f) {
                const auto start = std::chrono::steady_clock::now();
                commitChanges();
                window->render(action);
                glFinish();
                ms.push_back(Bench::msSince(start));
            }
            return Bench::median(ms);
        };
        const double forwardMs = time();
        root->setCore(hdr);
        const double hdrMs = time();
        std::printf("forward stage:                      %8.2f ms/frame\n", forwardMs);
        std::printf("HDR stage, bloom and occlusion:     %8.2f ms/frame (%.2f x forward)\n", hdrMs, hdrMs / forwardMs);

        // The frame budget's bookkeeping: what the HDR frame charged (its stage, targets and
        // programs), replayed on a budget of its own, against the frame's time.
        const FrameBudget& spent = action->getFrameBudget();
        std::printf("HDR frame's budget: %.1f of %.1f MiB of targets, %llu of %llu passes\n",
                    double(spent.getSpent(FrameBudget::TargetBytes)) / 1048576.0,
                    double(spent.getFrameLimit(FrameBudget::TargetBytes)) / 1048576.0,
                    static_cast<unsigned long long>(spent.getSpent(FrameBudget::Passes)),
                    static_cast<unsigned long long>(spent.getFrameLimit(FrameBudget::Passes)));
        {
            FrameBudget budget;
            budget.setFramePixels(1920 * 1080);
            const int replays = 100000;
            int targets[16];
            const auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < replays; ++r) {
                budget.startFrame();
                budget.charge(hdr, FrameBudget::Passes, 6);
                // Five frame-buffer objects of nine targets, then the textures sampled again.
                for (int t = 0; t < 16; ++t) {
                    const void* target = &targets[t % 9];
                    const UInt64 bytes = 1 << 20;
                    budget.chargeTargets(hdr, &target, &bytes, 1);
                }
            }
            const double usPerFrame = Bench::msSince(start) * 1000.0 / replays;
            std::printf("budget bookkeeping:                 %8.3f us/frame (%.1e x an HDR frame)\n", usPerFrame,
                        usPerFrame / (hdrMs * 1000.0));
        }
        window->clearPorts();
    }
    osgExit();
    return 0;
}
