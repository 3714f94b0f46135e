// What the mesh import's own part costs per mesh as a model holds more meshes: glTF models of
// 1,000 to 100,000 meshes (a quad each, without normals, each below a node of its own), imported
// in this program's way in process (the import on its deep stack, then the conversion into nodes).
// Printed per model: the processor time per mesh of the import library's steps, of the import's
// own steps (the normals made, held aside from the library's check and put back) and of the
// conversion into nodes, and how the own part's time per mesh compares with that of the model of
// 1,000 meshes: a part linear in the meshes stays near 1. Each load runs in a process of its own;
// medians of the repeats.
//   MeshCountBenchmark [repeats]
//     repeats: default 3.
//   MeshCountBenchmark --obj <file> <objects> with|without
//     writes an OBJ of that many one-quad objects, with or without normals, to be loaded by
//     other means (bench/MeshImportBenchmark --load in-process <file>, under callgrind: what
//     meshes without normals add is the instructions without normals less those with them).
#include "TempDir.h"

#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMeshConversion.h"
#include "OSGMeshImport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../support/CommandOutput.h"
#include "../support/Timing.h"

extern char** environ;

namespace {

using namespace OSG;

// A quad of two triangles, (0, 0, 0) to (1, 1, 0): positions, then indices, in base64.
const char* const QuadBuffer = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAACAPwAAgD8AAAAAAAAAAAAAgD8AAAAAAAABAAIAAAACAAMA";

// `meshes` meshes of a quad each, no normals, each below a node of its own placing it elsewhere.
void writeGltf(const std::string& path, int meshes)
{
    std::ofstream out(path);
    out << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"children":[)";
    for (int i = 1; i <= meshes; ++i)
        out << (i > 1 ? "," : "") << i;
    out << "]}";
    for (int i = 0; i < meshes; ++i)
        out << R"(,{"mesh":)" << i << R"(,"translation":[)" << 2 * (i % 1000) << ',' << 2 * (i / 1000) << ",0]}";
    out << R"(],"meshes":[)";
    for (int i = 0; i < meshes; ++i)
        out << (i > 0 ? "," : "") << R"({"primitives":[{"attributes":{"POSITION":0},"indices":1}]})";
    out << R"(],"buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,)" << QuadBuffer << R"("}],)"
        << R"("bufferViews":[{"buffer":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":12}],)"
        << R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
        << R"({"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

// `objects` objects of a quad each, as modelling programs write them; with normals, each quad's
// corners list its one normal.
void writeObj(const std::string& path, int objects, bool normals)
{
    std::ofstream out(path);
    for (int i = 0; i < objects; ++i) {
        const int x = 2 * (i % 1000), y = 2 * (i / 1000), first = 4 * i + 1;
        out << "o Quad" << i << '\n';
        out << "v " << x << ' ' << y << " 0\nv " << x + 1 << ' ' << y << " 0\nv " << x + 1 << ' ' << y + 1 << " 0\nv "
            << x << ' ' << y + 1 << " 0\n";
        if (normals) {
            out << "vn 0 0 1\nf";
            for (int c = 0; c < 4; ++c)
                out << ' ' << first + c << "//" << i + 1;
        } else {
            out << "f";
            for (int c = 0; c < 4; ++c)
                out << ' ' << first + c;
        }
        out << '\n';
    }
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Figures
{
    bool read = false;
    double library = 0, own = 0, conversion = 0; // processor seconds
};

// One load in this process: the import as the program runs it, its steps timed apart.
Figures load(const std::string& path)
{
    osgLog().setLogType(LOG_NONE);
    Figures figures;
    if (!osgInit(0, nullptr))
        return figures;
    OSG::MeshImport job(path, UInt64(1) << 30);
    double importSeconds = 0;
    runOnDeepStack([&] {
        const double start = threadSeconds();
        job.run();
        importSeconds = threadSeconds() - start;
    });
    if (job.getScene() == nullptr)
        return figures;
    figures.own = job.getOwnSeconds();
    figures.library = importSeconds - figures.own;
    const double start = threadSeconds();
    NodeRecPtr root = MeshConversion::convert(*job.getScene(), path);
    figures.conversion = threadSeconds() - start;
    figures.read = root != nullptr;
    return figures;
}

// Runs this program on one model and reads the figures it prints.
Figures measure(const std::string& path)
{
    Figures figures;
    const Bench::CommandRun run = Bench::runCommand({"/proc/self/exe", "--load", path}, false);
    if (!run.started)
        return figures;
    int read = 0;
    std::istringstream(run.output) >> read >> figures.library >> figures.own >> figures.conversion;
    figures.read = read != 0 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        const Figures f = load(argv[2]);
        std::printf("%d %.6f %.6f %.6f\n", f.read ? 1 : 0, f.library, f.own, f.conversion);
        std::fflush(stdout);
        // What the load left is the system's to take back.
        std::_Exit(0);
    }
    if (argc == 5 && std::strcmp(argv[1], "--obj") == 0) {
        writeObj(argv[2], std::atoi(argv[3]), std::strcmp(argv[4], "with") == 0);
        return 0;
    }
    const int repeats = std::max(argc > 1 ? std::atoi(argv[1]) : 3, 1);
    VyrTest::TempDir folder;
    const int sizes[] = {1000, 3000, 10000, 30000, 100000};
    std::printf("glTF models of one-quad meshes without normals, imported in process; processor time per mesh, "
                "medians of %d loads:\n",
                repeats);
    std::printf("%8s  %12s  %12s  %12s  %s\n", "meshes", "library us", "own us", "conversion us",
                "own + conversion per mesh against 1,000 meshes");
    double first = 0, firstOwn = 0;
    for (int meshes : sizes) {
        const std::string path = folder.file("meshes" + std::to_string(meshes) + ".gltf");
        writeGltf(path, meshes);
        std::vector<double> library, own, conversion, ours;
        bool read = true;
        for (int r = 0; r < repeats; ++r) {
            const Figures f = measure(path);
            read = read && f.read;
            library.push_back(f.library / meshes * 1e6);
            own.push_back(f.own / meshes * 1e6);
            conversion.push_back(f.conversion / meshes * 1e6);
            ours.push_back((f.own + f.conversion) / meshes * 1e6);
        }
        if (!read) {
            std::printf("%8d  not read\n", meshes);
            continue;
        }
        const double part = Bench::median(ours), ownPart = Bench::median(own);
        if (first == 0) {
            first = part;
            firstOwn = ownPart;
        }
        std::printf("%8d  %12.2f  %12.2f  %12.2f  x%.2f (own alone x%.2f)\n", meshes, Bench::median(library), ownPart,
                    Bench::median(conversion), part / first, ownPart / firstOwn);
        std::fflush(stdout);
    }
    return 0;
}
