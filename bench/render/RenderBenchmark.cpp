// Frame time of the render action against a plain OpenGL loop, in the same run, on the
// headless window: a scene of N geometry nodes (each its own Transform, buffers and
// 100 lit triangles), drawn by the render action, and the same data drawn by a loop
// that binds identical buffer objects and issues the same draw calls with the same
// matrices, light and material. Prints ms per frame for both and their ratio, for a
// large window (rasterising dominates on a software renderer) and a tiny one (the
// CPU side dominates); each the median of alternating frames.
//   RenderBenchmark [nodes] [frames]      (default 10000 and 30)
#include "../support/CellView.h"
#include "../support/HeadlessBenchWindow.h"
#include "../support/Timing.h"
#include "../support/TriangleScenes.h"

#include "OSGChangeList.h"
#include "OSGDirectionalLight.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace OSG;

namespace {

// The plain loop's copy of one node: its buffers, index count and matrix.
struct PlainObject
{
    GLuint vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLsizei normalOffset = 0;
    Matrix model;
};

PlainObject uploadPlain(const Geometry* geo, const Matrix& model)
{
    PlainObject o;
    const GeoVectorProperty* pos = geo->getPositions();
    const GeoVectorProperty* nor = geo->getNormals();
    const GeoIntegralProperty* idx = geo->getIndices();
    const GLsizeiptr posBytes = GLsizeiptr(pos->size() * pos->getStride());
    const GLsizeiptr norBytes = GLsizeiptr(nor->size() * nor->getStride());
    glGenBuffers(1, &o.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glBufferData(GL_ARRAY_BUFFER, posBytes + norBytes, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, posBytes, pos->getData());
    glBufferSubData(GL_ARRAY_BUFFER, posBytes, norBytes, nor->getData());
    glGenBuffers(1, &o.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx->size() * idx->getStride()), idx->getData(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    o.count = GLsizei(idx->size());
    o.normalOffset = GLsizei(posBytes);
    o.model = model;
    return o;
}

// What the render action sets up for a frame, done by hand: the same default state,
// light and material values as the action's chunks set.
void plainFrame(const std::vector<PlainObject>& objects, const Matrix& projection, const Matrix& viewing,
                const SimpleMaterial* material, const DirectionalLight* light, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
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

    glLoadMatrixf(viewing.getValues());
    const Vec3f& dir = light->getDirection();
    const GLfloat position[4] = {dir[0], dir[1], dir[2], 0.f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light->getAmbient().getValues());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light->getDiffuse().getValues());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light->getSpecular().getValues());
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.f);
    glEnable(GL_LIGHT0);
    auto rgba = [](const Color3f& c) { return Color4f(c[0], c[1], c[2], 1.f); };
    glColor4fv(rgba(material->getDiffuse()).getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba(material->getDiffuse()).getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba(material->getAmbient()).getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rgba(material->getSpecular()).getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba(material->getEmission()).getValues());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->getShininess());
    if (material->getColorMaterial() != GL_NONE) {
        glColorMaterial(GL_FRONT_AND_BACK, material->getColorMaterial());
        glEnable(GL_COLOR_MATERIAL);
    }
    glEnable(GL_LIGHTING);

    for (const PlainObject& o : objects) {
        Matrix modelview = viewing;
        modelview.mult(o.model);
        glLoadMatrixf(modelview.getValues());
        glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 12, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 12, reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(o.normalOffset)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
        glDrawElements(GL_TRIANGLES, o.count, GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
}

} // namespace

int main(int argc, char** argv)
{
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    if (nodes < 1 || frames < 1) {
        std::fprintf(stderr, "usage: RenderBenchmark [nodes >= 1] [frames >= 1]\n");
        return 1;
    }
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window = Bench::openHeadlessWindow(512, 512);
        if (window == nullptr)
            return 1;
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

        // The scene: a grid of nodes filling the view, lit by one directional light.
        const int side = int(std::ceil(std::sqrt(double(nodes))));
        SimpleMaterialRecPtr material = SimpleMaterial::create();
        material->setDiffuse(Color3f(0.8f, 0.6f, 0.3f));
        DirectionalLightRecPtr light = DirectionalLight::create();
        light->setDirection(Vec3f(0.f, 0.f, 1.f));
        NodeRecPtr root = Node::create();
        root->setCore(light);
        std::vector<std::pair<GeometryRecPtr, Matrix>> cells;
        for (int i = 0; i < nodes; ++i) {
            Matrix m;
            m.setTranslate(float(i % side), float(i / side) * 0.75f, 0.f);
            TransformRecPtr xform = Transform::create();
            xform->setMatrix(m);
            GeometryRecPtr geo = Bench::makeCell(material);
            NodeRecPtr leaf = Node::create();
            leaf->setCore(geo);
            NodeRecPtr node = Node::create();
            node->setCore(xform);
            node->addChild(leaf);
            root->addChild(node);
            cells.emplace_back(geo, m);
        }

        const Bench::CellView view = Bench::addCellView(window, root, float(side));
        OrthographicCamera* const camera = view.camera;
        RenderActionRefPtr action = RenderAction::create();
        commitChanges();

        std::vector<PlainObject> plain;
        window->activate();
        for (const auto& cell : cells)
            plain.push_back(uploadPlain(cell.first, cell.second));

        std::printf("scene: %d geometry nodes, %d triangles each, %ld triangles in all\n", nodes, Bench::CellTriangles,
                    long(nodes) * Bench::CellTriangles);
        for (int size : {512, 32}) {
            window->resize(size, size);
            window->activate();
            Matrix projection, viewing;
            camera->getProjection(projection, UInt32(size), UInt32(size));
            camera->getViewing(viewing, UInt32(size), UInt32(size));

            // Warm-up: buffers are made and uploaded in the first frames.
            for (int i = 0; i < 3; ++i) {
                window->render(action);
                plainFrame(plain, projection, viewing, material, light, size, size);
                glFinish();
            }
            // Both draw the same picture.
            std::vector<UInt8> fromAction(size_t(size) * size * 4), fromPlain(fromAction.size());
            window->render(action);
            glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, fromAction.data());
            plainFrame(plain, projection, viewing, material, light, size, size);
            glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, fromPlain.data());
            size_t differing = 0;
            for (size_t i = 0; i < fromAction.size(); i += 4)
                differing += std::memcmp(&fromAction[i], &fromPlain[i], 4) != 0 ? 1 : 0;
            std::printf("%4d x %-4d pictures of the two: %zu of %d pixels differ\n", size, size, differing,
                        size * size);

            // Frames of the two alternate, so both see the same machine load; the
            // median of each is reported.
            std::vector<double> actionTimes, plainTimes;
            for (int i = 0; i < frames; ++i) {
                auto start = std::chrono::steady_clock::now();
                window->render(action);
                glFinish();
                actionTimes.push_back(Bench::msSince(start));
                start = std::chrono::steady_clock::now();
                plainFrame(plain, projection, viewing, material, light, size, size);
                glFinish();
                plainTimes.push_back(Bench::msSince(start));
            }
            const double actionMs = Bench::median(actionTimes), plainMs = Bench::median(plainTimes);

            // Where the action's time goes, from frames of their own (collecting costs a
            // little).
            std::vector<double> traversal, execution;
            StatCollector stats;
            action->setStatCollector(&stats);
            for (int i = 0; i < std::max(5, frames / 3); ++i) {
                window->render(action);
                traversal.push_back(stats.getElem(RenderAction::statTravTime)->getTime() * 1e3);
                execution.push_back(stats.getElem(RenderAction::statDrawTime)->getTime() * 1e3);
            }
            action->setStatCollector(nullptr);
            std::printf("%4d x %-4d render action %8.2f ms/frame   plain loop %8.2f ms/frame   ratio %.3f"
                        "   (action: traversal %.2f ms, partition execution %.2f ms)\n",
                        size, size, actionMs, plainMs, actionMs / plainMs, Bench::median(traversal),
                        Bench::median(execution));
        }

        for (PlainObject& o : plain) {
            glDeleteBuffers(1, &o.vbo);
            glDeleteBuffers(1, &o.ibo);
        }
        window->deactivate();
    }
    osgExit();
    return 0;
}
