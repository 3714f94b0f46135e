// What importing a model of about a million triangles costs against the mesh import's budget
// (the goal: well inside it, so real models import as they did): a grid as a binary STL and as
// an OBJ, imported through the helper process (the program's way) and in this process (the
// baseline: the same work without a process of its own). Printed per file and way: the median
// wall time, the processor time and peak resident size of the import (the helper's, or this
// process's rise), and the budget.
//   MeshImportBenchmark [quads per side] [repeats]      (default 708, about a million triangles; 3)
#include "../support/ProcessMemory.h"
#include "../support/Timing.h"
#include "TempDir.h"

#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGSceneFileHandler.h"
#include "OSGThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace OSG;

// side x side quads of two triangles each in the z = 0 plane.
void writeStl(const std::string& path, int side)
{
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "grid";
    out.write(header, sizeof(header));
    const UInt32 count = UInt32(2 * side * side);
    out.write(reinterpret_cast<const char*>(&count), 4);
    auto triangle = [&out](float x0, float y0, float x1, float y1, float x2, float y2) {
        const float values[12] = {0, 0, 1, x0, y0, 0, x1, y1, 0, x2, y2, 0};
        const UInt16 attribute = 0;
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            triangle(i, j, i + 1, j, i + 1, j + 1);
            triangle(i, j, i + 1, j + 1, i, j + 1);
        }
}

void writeObj(const std::string& path, int side)
{
    std::ofstream out(path);
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j)
            out << "v " << i << ' ' << j << " 0\n";
    out << "vn 0 0 1\n";
    auto index = [side](int i, int j) { return i * (side + 1) + j + 1; };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            out << "f " << index(i, j) << "//1 " << index(i + 1, j) << "//1 " << index(i + 1, j + 1) << "//1\n";
            out << "f " << index(i, j) << "//1 " << index(i + 1, j + 1) << "//1 " << index(i, j + 1) << "//1\n";
        }
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long childPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

void measure(const std::string& path, bool inProcess, int repeats)
{
    MeshImportBudget budget = SceneFileHandler::the()->getMeshImportBudget();
    budget.inProcess = inProcess;
    SceneFileHandler::the()->setMeshImportBudget(budget);
    std::vector<double> wall, cpu;
    long peakKb = 0;
    for (int r = 0; r < repeats; ++r) {
        Bench::resetPeak();
        const long before = Bench::statusKb("VmRSS:");
        const double cpuBefore = inProcess ? Bench::processCpuSeconds() : childCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        NodeRecPtr root = SceneFileHandler::the()->read(path.c_str());
        wall.push_back(Bench::msSince(start));
        cpu.push_back((inProcess ? Bench::processCpuSeconds() : childCpuSeconds()) - cpuBefore);
        const long peak = inProcess ? Bench::statusKb("VmHWM:") - before : childPeakKb();
        peakKb = std::max(peakKb, peak);
        if (root == nullptr) {
            std::printf("  %s: not read\n", path.c_str());
            return;
        }
        root = nullptr;
        commitChangesAndClear();
    }
    std::printf("  %-10s %-14s %8.0f ms wall  %6.2f s processor  %6ld MiB peak\n",
                path.substr(path.find_last_of('.') + 1).c_str(), inProcess ? "in process" : "helper process",
                Bench::median(wall), Bench::median(cpu), peakKb / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 708;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    osgLog().setLogType(LOG_NONE);
    if (!osgInit(0, nullptr))
        return 1;
    VyrTest::TempDir folder;
    const std::string stl = folder.file("grid.stl"), obj = folder.file("grid.obj");
    writeStl(stl, side);
    writeObj(obj, side);
    const MeshImportBudget budget = SceneFileHandler::the()->getMeshImportBudget();
    std::printf("Mesh import of %d triangles (budget: %llu MiB, %u s of processor time); the helper's peak is "
                "its whole resident size, this process's the rise during the import:\n",
                2 * side * side, static_cast<unsigned long long>(budget.memoryBytes >> 20), budget.seconds);
    for (const std::string& path : {stl, obj})
        for (bool inProcess : {false, true})
            measure(path, inProcess, repeats);
    osgExit();
    return 0;
}
