// Frame time of the deferred-mapping stage against the forward stage, in the same run, on
// the headless window at 1024 x 768: a wavy sheet of about a million triangles lit by 8
// coloured point lights, drawn by the deferred-mapping stage (G-buffer pass, ambient pass
// and one light pass per light) and by a forward stage with the 8 lights as
// fixed-function lights. Prints the median ms per frame of each and their ratio.
//   DeferredMappingBenchmark [triangles] [frames]      (default 1000000 and 20)
#include "DeferredMappingPrograms.h"

#include "../support/HeadlessBenchWindow.h"
#include "../support/Timing.h"
#include "../support/TriangleScenes.h"

#include "OSGDeferredMappingStage.h"
#include "OSGForwardStage.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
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
#include <functional>
#include <vector>

using namespace OSG;

namespace {

// A sheet over [-2, 2] x [-1.5, 1.5] with a wavy height, of about `triangles`
// triangles, with normals and a lit white material.
NodeTransitPtr makeSheet(int triangles)
{
    const int side = std::max(1, int(std::sqrt(triangles / 2.0)));
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr nor = GeoVec3fProperty::create();
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    auto h = [](float x, float y) { return 0.1f * std::sin(4.f * x) * std::cos(3.f * y); };
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i) {
            const float x = -2.f + 4.f * float(i) / float(side);
            const float y = -1.5f + 3.f * float(j) / float(side);
            pos->push_back(Pnt3f(x, y, h(x, y)));
            const float dx = 0.4f * std::cos(4.f * x) * std::cos(3.f * y);
            const float dy = -0.3f * std::sin(4.f * x) * std::sin(3.f * y);
            Vec3f n(-dx, -dy, 1.f);
            n.normalize();
            nor->push_back(n);
        }
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const UInt32 a = UInt32(j * (side + 1) + i), b = a + 1, c = a + UInt32(side + 1), d = c + 1;
            for (UInt32 v : {a, b, d, a, d, c})
                idx->push_back(v);
        }
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setDiffuse(Color3f(1.f, 1.f, 1.f));
    material->setLit(true);
    GeometryRecPtr geo = Bench::makeTriangles(pos, nor, idx, material);
    std::printf("%u triangles\n", unsigned(idx->size() / 3));
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

} // namespace

int main(int argc, char** argv)
{
    const int triangles = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    if (triangles < 2 || frames < 1) {
        std::fprintf(stderr, "usage: DeferredMappingBenchmark [triangles >= 2] [frames >= 1]\n");
        return 1;
    }
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(1024, 768);
        if (window == nullptr)
            return 1;
        std::printf("renderer: %s, 1024 x 768, 8 point lights, ",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        NodeRecPtr sheet = makeSheet(triangles);

        NodeRecPtr root = Node::create();
        NodeRecPtr beacon = Node::create();
        TransformRecPtr beaconCore = Transform::create();
        Matrix eye;
        eye.setTranslate(0.f, 0.f, 4.5f);
        beaconCore->setMatrix(eye);
        beacon->setCore(beaconCore);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.7853982f);
        camera->setNear(0.5f);
        camera->setFar(20.f);
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.1f, 0.1f, 0.1f));

        // Eight coloured lights over the sheet, placed in world space by the root.
        std::vector<PointLightRecPtr> lights;
        for (int i = 0; i < 8; ++i) {
            PointLightRecPtr light = PointLight::create();
            const float a = float(i) * 0.785398f;
            light->setPosition(Pnt3f(1.5f * std::cos(a), 1.1f * std::sin(a), 0.8f));
            light->setDiffuse(Color4f(0.3f + 0.1f * float(i % 3), 0.3f + 0.1f * float(i % 2), 0.5f - 0.05f * i, 1.f));
            light->setQuadraticAttenuation(0.5f);
            light->setBeacon(root);
            lights.push_back(light);
        }

        // Forward: the lights as a chain of light nodes above the sheet.
        ForwardStageRecPtr forward = ForwardStage::create();
        forward->setBackground(background);
        NodeRecPtr forwardRoot = Node::create();
        forwardRoot->setCore(forward);
        Node* parent = forwardRoot;
        for (const PointLightRecPtr& light : lights) {
            NodeRecPtr lightNode = Node::create();
            lightNode->setCore(light);
            parent->addChild(lightNode);
            parent = lightNode;
        }
        parent->addChild(sheet);

        // Deferred: the same lights in the stage's list, the sheet below it.
        DeferredMappingStageRecPtr deferred = DeferredMappingStage::create();
        StagesmithTest::setUpDeferredStage(deferred, VYR_SHADER_DIR, Vec3f(0.1f, 0.1f, 0.1f));
        ShaderProgramChunkRecPtr lightProgram = StagesmithTest::deferredLightProgram(VYR_SHADER_DIR);
        deferred->pushToLightPrograms(lightProgram);
        for (const PointLightRecPtr& light : lights)
            deferred->pushToLights(light);
        deferred->setBackground(background);
        NodeRecPtr deferredRoot = Node::create();
        deferredRoot->setCore(deferred);

        root->setCore(Group::create());
        root->addChild(beacon);
        root->addChild(forwardRoot);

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
        root->subChild(forwardRoot);
        // The sheet moves from the forward scene to the deferred stage.
        parent->subChild(sheet);
        deferredRoot->addChild(sheet);
        root->addChild(deferredRoot);
        const double deferredMs = time();
        std::printf("forward stage, 8 fixed-function lights:  %8.2f ms/frame\n", forwardMs);
        std::printf("deferred-mapping stage, 8 light passes:  %8.2f ms/frame (%.2f x forward)\n", deferredMs,
                    deferredMs / forwardMs);
        window->clearPorts();
    }
    osgExit();
    return 0;
}
