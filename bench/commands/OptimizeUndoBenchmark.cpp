// The geometry-optimisation command on a grid of 1,000,000 triangles (one indexed triangle list):
// its redo (single index, shared index, vertex normals, strips and fans) and its undo, beside a
// plain copy of the mesh's properties, which is what an undo record made of copies would cost.
// Prints the time and the peak of resident memory above the start of each phase.
//   OptimizeUndoBenchmark [quads along x] [quads along y]      (default 1000 x 500)
#include "../support/ProcessMemory.h"
#include "EventSystem.h"
#include "GeometryOptimize.h"
#include "OSGDeepClone.h"
#include "OSGGeoProperties.h"
#include "OSGInit.h"
#include "OSGModel.h"

#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs the phase and prints its time and how far resident memory rose above its start.
void phase(const char* what, const std::function<void()>& work)
{
    Bench::resetPeak();
    const long startKb = Bench::statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peakKb = Bench::statusKb("VmHWM:");
    std::printf("%-44s %9.1f ms   peak +%7.1f MB   resident after %7.1f MB\n", what, ms, (peakKb - startKb) / 1024.0,
                Bench::statusKb("VmRSS:") / 1024.0);
}

// A grid of quads, each two triangles, in one indexed triangle list.
OSG::GeometryRecPtr makeGrid(OSG::UInt32 quadsX, OSG::UInt32 quadsY)
{
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    positions->editField().reserve((quadsX + 1) * (quadsY + 1));
    for (OSG::UInt32 y = 0; y <= quadsY; ++y)
        for (OSG::UInt32 x = 0; x <= quadsX; ++x)
            positions->editField().push_back(OSG::Pnt3f(float(x), float(y), 0.001f * float((x * 7 + y * 13) % 17)));
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    auto& index = indices->editField();
    index.reserve(6u * quadsX * quadsY);
    for (OSG::UInt32 y = 0; y < quadsY; ++y)
        for (OSG::UInt32 x = 0; x < quadsX; ++x) {
            const OSG::UInt32 v = y * (quadsX + 1) + x, up = v + quadsX + 1;
            for (OSG::UInt32 corner : {v, v + 1, up + 1, v, up + 1, up})
                index.push_back(corner);
        }
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(OSG::UInt8(GL_TRIANGLES));
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    lengths->push_back(OSG::UInt32(index.size()));
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    return geometry;
}

} // namespace

int main(int argc, char** argv)
{
    const OSG::UInt32 quadsX = OSG::UInt32(argc > 1 ? std::atoi(argv[1]) : 1000);
    const OSG::UInt32 quadsY = OSG::UInt32(argc > 2 ? std::atoi(argv[2]) : 500);
    OSG::osgInit(0, nullptr);
    {
        EventSystem events;
        std::shared_ptr<IOSGModel> model = OSGModel::create(nullptr, &events, "bench", boost::uuids::uuid{});
        OSG::GeometryRecPtr geometry;
        phase("make the grid", [&] { geometry = makeGrid(quadsX, quadsY); });
        OSG::NodeRecPtr node = OSG::Node::create();
        node->setCore(geometry);
        model->getSceneNode()->addChild(node);
        std::printf("%u triangles, %zu positions\n", 2 * quadsX * quadsY, geometry->getPositions()->size());

        std::vector<OSG::FieldContainerRecPtr> copies;
        phase("plain copy of its properties", [&] {
            for (OSG::FieldContainer* property : {static_cast<OSG::FieldContainer*>(geometry->getPositions()),
                                                  static_cast<OSG::FieldContainer*>(geometry->getIndices()),
                                                  static_cast<OSG::FieldContainer*>(geometry->getTypes()),
                                                  static_cast<OSG::FieldContainer*>(geometry->getLengths())})
                copies.emplace_back(OSG::deepClone(property));
        });
        copies.clear();

        SetOfNodes nodes;
        nodes.insert(node);
        const std::map<std::string, double> options{{"createSingleIndexCB", 1}, {"createSharedIndexCB", 1},
                                                    {"calcVertexNormals", 1},   {"createOptimizedPrimitivesCB", 1},
                                                    {"opIterations", 1},        {"opCreateStrips", 1},
                                                    {"opCreateFans", 1},        {"opMinFanEdgeCount", 16}};
        phase("optimise (redo: indices, normals, strips)",
              [&] { MODCMD::executeGeometryOptimize(model.get(), options, nodes, false); });
        std::printf("after optimising: %zu primitives\n", geometry->getTypes()->size());
        phase("undo", [&] { model->getUndoStack()->undo(); });
        std::printf("after undo: %zu primitive(s), %zu indices\n", geometry->getTypes()->size(),
                    geometry->getIndices()->size());
        phase("redo", [&] { model->getUndoStack()->redo(); });
        phase("undo again", [&] { model->getUndoStack()->undo(); });
    }
    OSG::osgExit();
    return 0;
}
