// Processor time per frame of N small quads stored far from the origin (survey coordinates:
// each quad its own geometry of four absolute positions around y = 1e6, where single
// precision steps by 1/16), drawn by the render action, against a plain OpenGL loop in the
// same run that draws the same quads from buffers of their stored positions with one matrix
// load each, as the render action drew them before far-out geometry was drawn relative to
// its centre. Processor time counts every thread of the process (the software renderer's
// too); the tiny window leaves the drawing calls' own work, the large one adds rasterising.
// Batches of the two alternate, and each figure is the median of the batches.
//   FarOriginBenchmark [quads] [frames] [offset]      (default 10000, 200 and 1e6)
#include "../support/HeadlessBenchWindow.h"
#include "../support/Timing.h"

#include "OSGChangeList.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGOrthographicCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace OSG;

namespace {

const float QuadSide = 0.5f;

// Quad i of a square grid of unit spacing whose lower-left corner is at (0, offset, 0).
std::vector<Pnt3f> quadCorners(int i, int side, double offset)
{
    const double x = i % side, y = offset + i / side;
    std::vector<Pnt3f> corners;
    for (auto [dx, dy] : {std::pair(0.0, 0.0), std::pair(1.0, 0.0), std::pair(1.0, 1.0), std::pair(0.0, 1.0)})
        corners.push_back(Pnt3f(float(x + dx * QuadSide), float(y + dy * QuadSide), 0.f));
    return corners;
}

NodeTransitPtr makeQuad(const std::vector<Pnt3f>& corners, SimpleMaterial* material)
{
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    for (const Pnt3f& p : corners)
        positions->push_back(p);
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    types->push_back(UInt8(GL_QUADS));
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    lengths->push_back(4);
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setMaterial(material);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

// What the render action sets up for a frame and draws per object, done by hand.
void plainFrame(const std::vector<GLuint>& buffers, const Matrix& projection, const Matrix& viewing,
                const Color3f& colour, int size)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_NORMALIZE);
    glClearColor(0.2f, 0.2f, 0.2f, 1.f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.getValues());
    glMatrixMode(GL_MODELVIEW);
    glColor3fv(colour.getValues());
    for (GLuint vbo : buffers) {
        glLoadMatrixf(viewing.getValues());
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 12, nullptr);
        glDrawArrays(GL_QUADS, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int quads = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    const double offset = argc > 3 ? std::atof(argv[3]) : 1e6;
    if (quads < 1 || frames < 10 || !std::isfinite(offset)) {
        std::fprintf(stderr, "usage: FarOriginBenchmark [quads >= 1] [frames >= 10] [offset]\n");
        return 1;
    }
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(512, 512);
        if (window == nullptr)
            return 1;
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

        const int side = int(std::ceil(std::sqrt(double(quads))));
        SimpleMaterialRecPtr material = SimpleMaterial::create();
        material->setDiffuse(Color3f(0.8f, 0.6f, 0.3f));
        material->setLit(false);
        NodeRecPtr root = Node::create();
        root->setCore(Group::create());
        std::vector<std::vector<Pnt3f>> corners;
        for (int i = 0; i < quads; ++i) {
            corners.push_back(quadCorners(i, side, offset));
            root->addChild(makeQuad(corners.back(), material));
        }

        // Straight down onto the grid's centre; the camera's pose is single precision too.
        NodeRecPtr beacon = Node::create();
        TransformRecPtr beaconCore = Transform::create();
        Matrix eye;
        eye.setTranslate(side / 2.f, float(offset + side / 2.0), 10.f);
        beaconCore->setMatrix(eye);
        beacon->setCore(beaconCore);
        root->addChild(beacon);
        OrthographicCameraRecPtr camera = OrthographicCamera::create();
        camera->setBeacon(beacon);
        camera->setVerticalSize(side * 1.05f);
        camera->setNear(1.f);
        camera->setFar(20.f);
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.2f, 0.2f, 0.2f));
        ViewportRecPtr viewport = Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);
        RenderActionRefPtr action = RenderAction::create();
        commitChanges();

        window->activate();
        std::vector<GLuint> buffers(corners.size());
        glGenBuffers(GLsizei(buffers.size()), buffers.data());
        for (size_t i = 0; i < buffers.size(); ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * sizeof(Pnt3f)), corners[i].data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        std::printf("scene: %d quads of %.2f x %.2f, each its own geometry, stored around (%d, %.0f, 0)\n", quads,
                    QuadSide, QuadSide, side / 2, offset + side / 2.0);
        for (int size : {32, 512}) {
            window->resize(size, size);
            window->activate();
            Matrix projection, viewing;
            camera->getProjection(projection, UInt32(size), UInt32(size));
            camera->getViewing(viewing, UInt32(size), UInt32(size));
            // Warm-up: buffers are made and uploaded in the first frames.
            for (int i = 0; i < 3; ++i) {
                window->render(action);
                plainFrame(buffers, projection, viewing, material->getDiffuse(), size);
                glFinish();
            }

            const int batches = 10, perBatch = frames / batches;
            std::vector<double> actionMs, plainMs;
            for (int b = 0; b < batches; ++b) {
                double start = Bench::processCpuSeconds();
                for (int i = 0; i < perBatch; ++i)
                    window->render(action);
                glFinish();
                actionMs.push_back((Bench::processCpuSeconds() - start) * 1e3 / perBatch);
                start = Bench::processCpuSeconds();
                for (int i = 0; i < perBatch; ++i)
                    plainFrame(buffers, projection, viewing, material->getDiffuse(), size);
                glFinish();
                plainMs.push_back((Bench::processCpuSeconds() - start) * 1e3 / perBatch);
            }
            const double a = Bench::median(actionMs), p = Bench::median(plainMs);
            std::printf("%4d x %-4d processor time: render action %8.3f ms/frame   plain loop %8.3f ms/frame"
                        "   ratio %.3f\n",
                        size, size, a, p, a / p);
        }
        glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
        window->deactivate();
    }
    osgExit();
    return 0;
}
