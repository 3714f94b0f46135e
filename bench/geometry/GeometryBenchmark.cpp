// Speed of the geometry code on a subdivided sphere: making it, walking its triangles,
// its volume, and each geometry function. Prints milliseconds and triangles per second.
//   GeometryBenchmark [sphere depth]      (default 7: 327680 triangles)
#include "OSGGeoFunctions.h"
#include "OSGInit.h"
#include "OSGSimpleGeometry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace OSG;

namespace {

// Runs the work once, with no warm-up or repeats, so a figure includes one-off costs such as first
// allocations. The steady clock keeps system clock changes out of it.
double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Triangles per millisecond divided by 1000 is millions per second: 327680 triangles in 10 ms give
// 32.77.
void report(const char* what, double ms, double triangles)
{
    std::printf("%-34s %9.2f ms  %8.2f M triangles/s\n", what, ms, triangles / ms / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    const UInt16 depth = UInt16(argc > 1 ? std::atoi(argv[1]) : 7);
    osgInit(0, nullptr);
    {
        // Held inside this block so that the reference is dropped before osgExit runs.
        GeometryRecPtr sphere;
        const double made = milliseconds([&] { sphere = makeSphereGeo(depth, 1.f); });
        // The index holds three entries per triangle, so 983040 entries at depth 7 make 327680
        // triangles.
        const double triangles = double(sphere->getIndices()->size() / 3);
        std::printf("sphere of depth %u: %.0f triangles, %zu vertices\n", depth, triangles,
                    sphere->getPositions()->size());
        report("makeSphereGeo", made, triangles);

        // Sums the cross product lengths, each twice its triangle's area, hence the halving when
        // printed. Printing the sum also keeps the compiler from dropping the walk as unused work.
        double area = 0;
        report(
            "TriangleIterator walk", milliseconds([&] {
                for (TriangleIterator it = sphere->beginTriangles(); it != sphere->endTriangles(); ++it)
                    area +=
                        (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0)).length();
            }),
            triangles);
        BoxVolume box;
        report("adjustVolume", milliseconds([&] { sphere->adjustVolume(box); }), triangles);

        const struct
        {
            const char* name;
            std::function<void(Geometry*)> run;
        } functions[] = {
            {"calcVertexNormals", [](Geometry* g) { calcVertexNormals(g); }},
            {"calcVertexNormals(crease 30 deg)", [](Geometry* g) { calcVertexNormals(g, 0.5236f); }},
            {"calcFaceNormals", [](Geometry* g) { calcFaceNormals(g); }},
            {"calcVertexTangentsProp", [](Geometry* g) { calcVertexTangentsProp(g); }},
            {"createSharedIndex", [](Geometry* g) { createSharedIndex(g); }},
            {"createOptimizedPrimitives", [](Geometry* g) { createOptimizedPrimitives(g, 1, true, true, 8); }},
        };
        for (const auto& f : functions) {
            // Each function gets a newly made sphere, built outside the timed call, so changes
            // made by one never reach the next. The depth is the same, so the first sphere's
            // triangle count still applies.
            GeometryRecPtr geo = makeSphereGeo(depth, 1.f);
            report(f.name, milliseconds([&] { f.run(geo); }), triangles);
        }
        std::printf("(area %.3f)\n", area / 2);
    }
    osgExit();
    return 0;
}
