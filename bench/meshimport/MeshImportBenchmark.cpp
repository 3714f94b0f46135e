// What loading large models costs with the mesh import's defaults, on a busy machine: a
// binary STL of 2,000,000 triangles (a curved surface with the normals of its facets, as
// CAD and scanning programs write them), an OBJ of 1,000,000 triangles without normals and one
// of the same surface in 500,000 quads (as modelling programs write it), a glTF of 150,000
// nodes, and OFF models without normals whose faces share corners (their normals are made
// from the faces around each corner): the curved surface as grids of 250,000
// and 1,000,000 quads, a flat disc of 1,000,000 triangles around one centre vertex and a cone
// of 1,000,000 triangles to one tip; each loaded while twice as many busy processes as
// processors spin beside it. Each load runs through the helper process (the program's way) and
// in this process (the import without a process of its own), and through the import library's
// own `assimp info` when that command is there. Printed per file and way: the clock, the
// processor time (this process's and the helper's) and the peak memory of the load (the
// resident memory of this process and the helper together, less this process's before the
// load), sampled every 5 ms.
// The loads alternate between the ways, each in a process of its own, and the medians of the
// repeats are printed (a busy machine's load drifts while they run).
//   MeshImportBenchmark [scale] [busy processes] [repeats]
//     scale: a factor on the models' sizes (default 1); busy processes: default twice the
//     processors (0: a quiet machine); repeats: default 3.
//   MeshImportBenchmark --models <folder> [scale]
//     writes the models into the folder and names them, to be loaded by other means.
//   MeshImportBenchmark --load helper|in-process <model>
//     one load in this process, printing "read clock processor peak" (seconds, bytes).
#include "../support/CommandOutput.h"
#include "../support/Timing.h"
#include "TempDir.h"

#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGSceneFileHandler.h"
#include "OSGThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace OSG;

float height(int i, int j)
{
    return 10.f * std::sin(float(i) * 0.05f) * std::cos(float(j) * 0.05f);
}

// side x side quads of two triangles each over the curved surface, with their facets' normals.
void writeStl(const std::string& path, int side)
{
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "curved grid";
    out.write(header, sizeof(header));
    const UInt32 count = UInt32(2 * side * side);
    out.write(reinterpret_cast<const char*>(&count), 4);
    auto triangle = [&out](const Pnt3f& a, const Pnt3f& b, const Pnt3f& c) {
        Vec3f normal = (b - a).cross(c - a);
        normal.normalize();
        const float values[12] = {normal[0], normal[1], normal[2], a[0], a[1], a[2],
                                  b[0],      b[1],      b[2],      c[0], c[1], c[2]};
        const UInt16 attribute = 0;
        out.write(reinterpret_cast<const char*>(values), sizeof(values));
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    };
    auto corner = [](int i, int j) { return Pnt3f(float(i), float(j), height(i, j)); };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            triangle(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1));
            triangle(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1));
        }
}

// The same surface as an OBJ without normals, its corners listed by index: triangles, or
// quads (`quads`, as modelling programs write such a surface: the import makes the normals of
// the quads before it cuts them into triangles).
void writeObj(const std::string& path, int side, bool quads)
{
    std::ofstream out(path);
    char line[96];
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j) {
            std::snprintf(line, sizeof(line), "v %d %d %.4f\n", i, j, double(height(i, j)));
            out << line;
        }
    auto index = [side](int i, int j) { return i * (side + 1) + j + 1; };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            if (quads) {
                out << "f " << index(i, j) << ' ' << index(i + 1, j) << ' ' << index(i + 1, j + 1) << ' '
                    << index(i, j + 1) << '\n';
                continue;
            }
            out << "f " << index(i, j) << ' ' << index(i + 1, j) << ' ' << index(i + 1, j + 1) << '\n';
            out << "f " << index(i, j) << ' ' << index(i + 1, j + 1) << ' ' << index(i, j + 1) << '\n';
        }
}

// side x side quads over the curved surface as OFF without normals: each inner corner is listed
// by four quads.
void writeOffGrid(const std::string& path, int side)
{
    std::ofstream out(path);
    out << "OFF\n" << (side + 1) * (side + 1) << ' ' << side * side << " 0\n";
    char line[96];
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j) {
            std::snprintf(line, sizeof(line), "%d %d %.4f\n", i, j, double(height(i, j)));
            out << line;
        }
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const int c = i * (side + 1) + j;
            out << "4 " << c << ' ' << c + side + 1 << ' ' << c + side + 2 << ' ' << c + 1 << '\n';
        }
}

// `triangles` triangles around vertex 0 as OFF without normals, each listing it and two
// neighbours of a ring of as many vertices: a flat disc (`height` 0) or a cone to a tip that
// high above the ring.
void writeOffFan(const std::string& path, int triangles, float height)
{
    std::ofstream out(path);
    out << "OFF\n" << triangles + 1 << ' ' << triangles << " 0\n0 0 " << height << '\n';
    char line[96];
    for (int i = 0; i < triangles; ++i) {
        const double angle = 2.0 * M_PI * double(i) / double(triangles);
        std::snprintf(line, sizeof(line), "%.7f %.7f 0\n", 100.0 * std::cos(angle), 100.0 * std::sin(angle));
        out << line;
    }
    for (int i = 0; i < triangles; ++i)
        out << "3 0 " << i + 1 << ' ' << (i + 1) % triangles + 1 << '\n';
}

// A root node holding nodes - 1 nodes, each placing the one triangle elsewhere.
void writeGltf(const std::string& path, int nodes)
{
    std::ofstream out(path);
    out << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"children":[)";
    for (int i = 1; i < nodes; ++i)
        out << (i > 1 ? "," : "") << i;
    out << "]}";
    for (int i = 1; i < nodes; ++i)
        out << R"(,{"mesh":0,"translation":[)" << i % 1000 << ',' << i / 1000 << ",0]}";
    // The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) in base64.
    out << R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,)"
        << R"("uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
        << R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,"componentType":5126,)"
        << R"("count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double reapedChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Resident bytes of a process, 0 when it is gone.
long long residentBytes(const std::string& process)
{
    std::ifstream statm("/proc/" + process + "/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

// Samples the resident memory of this process and of its children (the helper) together,
// until stopped; keeps the peak and its own processor time.
class MemorySampler
{
public:
    explicit MemorySampler(pid_t mainThread)
        : _children("/proc/self/task/" + std::to_string(mainThread) + "/children")
    {
        _thread = std::thread([this] { run(); });
    }
    ~MemorySampler() { stop(); }

    void stop()
    {
        if (!_thread.joinable())
            return;
        _stop = true;
        _thread.join();
    }
    long long peak() const { return _peak; }
    double cpu() const { return _cpu; }

private:
    void run()
    {
        const double start = threadCpuSeconds();
        while (!_stop) {
            long long total = residentBytes("self");
            std::ifstream children(_children);
            pid_t child = 0;
            while (children >> child)
                total += residentBytes(std::to_string(child));
            _peak = std::max(_peak.load(), total);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _cpu = threadCpuSeconds() - start;
    }

    std::string _children;
    std::atomic<bool> _stop{false};
    std::atomic<long long> _peak{0};
    std::atomic<double> _cpu{0};
    std::thread _thread;
};

struct Figures
{
    bool read = false;
    double wall = 0, cpu = 0;
    long long peak = 0; // bytes above this process's resident memory before the load
};

// One load in this process, set up for it alone (OSGInit, nothing loaded before).
Figures load(const std::string& path, bool inProcess)
{
    osgLog().setLogType(std::getenv("MESH_BENCH_LOG") != nullptr ? LOG_STDERR : LOG_NONE);
    Figures figures;
    if (!osgInit(0, nullptr))
        return figures;
    MeshImportBudget budget = SceneFileHandler::the()->getMeshImportBudget();
    budget.inProcess = inProcess;
    SceneFileHandler::the()->setMeshImportBudget(budget);
    const pid_t mainThread = pid_t(syscall(SYS_gettid));
    const long long baseline = residentBytes("self");
    const double cpuBefore = Bench::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    MemorySampler sampler(mainThread);
    NodeRecPtr root = SceneFileHandler::the()->read(path.c_str());
    figures.read = root != nullptr;
    sampler.stop();
    figures.wall = Bench::msSince(start) / 1000.0;
    figures.cpu = Bench::processCpuSeconds() - cpuBefore - sampler.cpu() + reapedChildrenCpuSeconds();
    figures.peak = sampler.peak() - baseline;
    return figures;
}

// Runs `command` and reads the figures it prints ("read wall cpu peak"); `ownPeak`: the
// command is no load of ours, and the peak is its resident peak.
Figures measure(const std::vector<std::string>& command, bool ownPeak)
{
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    const Bench::CommandRun run = Bench::runCommand(command, std::getenv("MESH_BENCH_LOG") == nullptr);
    if (!run.started)
        return figures;
    const int status = run.status;
    const rusage& usage = run.usage;
    if (ownPeak) {
        figures.wall = Bench::msSince(start) / 1000.0;
        figures.read = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        figures.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        figures.peak = static_cast<long long>(usage.ru_maxrss) * 1024;
        return figures;
    }
    int read = 0;
    std::istringstream(run.output) >> read >> figures.wall >> figures.cpu >> figures.peak;
    figures.read = read != 0;
    return figures;
}

bool hasAssimp()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/assimp").c_str(), X_OK) == 0)
            return true;
    return false;
}

// The median of each figure; read when every load read the model.
Figures median(const std::vector<Figures>& runs)
{
    Figures middle;
    std::vector<double> wall, cpu, peak;
    middle.read = !runs.empty();
    for (const Figures& run : runs) {
        middle.read = middle.read && run.read;
        wall.push_back(run.wall);
        cpu.push_back(run.cpu);
        peak.push_back(double(run.peak));
    }
    middle.wall = Bench::median(wall);
    middle.cpu = Bench::median(cpu);
    middle.peak = static_cast<long long>(Bench::median(peak));
    return middle;
}

void print(const char* way, const Figures& f, const Figures* baseline)
{
    if (!f.read) {
        std::printf("    %-16s not read\n", way);
        return;
    }
    std::printf("    %-16s %7.1f s clock  %7.1f s processor  %7.0f MiB peak", way, f.wall, f.cpu,
                double(f.peak) / double(1 << 20));
    if (baseline != nullptr && baseline->read && baseline->cpu > 0 && baseline->peak > 0)
        std::printf("  (x%.2f processor, x%.2f memory of the in-process import)", f.cpu / baseline->cpu,
                    double(f.peak) / double(baseline->peak));
    std::printf("\n");
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Model
{
    std::string path;
    std::string what;
};

std::vector<Model> writeModels(const std::string& folder, double scale)
{
    const int stlSide = int(std::lround(1000 * std::sqrt(scale)));
    const int objSide = int(std::lround(707 * std::sqrt(scale)));
    const int nodes = int(std::lround(150000 * scale));
    const int smallGrid = int(std::lround(500 * std::sqrt(scale)));
    const int largeGrid = int(std::lround(1000 * std::sqrt(scale)));
    const int fan = int(std::lround(1000000 * scale));
    const std::vector<Model> models = {
        {folder + "/curved.stl", std::to_string(2 * stlSide * stlSide) + "-triangle binary STL"},
        {folder + "/curved.obj", std::to_string(2 * objSide * objSide) + "-triangle OBJ without normals"},
        {folder + "/curved-quads.obj", std::to_string(objSide * objSide) + "-quad OBJ without normals"},
        {folder + "/nodes.gltf", std::to_string(nodes) + "-node glTF"},
        {folder + "/grid-small.off", std::to_string(smallGrid * smallGrid) + "-quad OFF grid without normals"},
        {folder + "/grid-large.off", std::to_string(largeGrid * largeGrid) + "-quad OFF grid without normals"},
        {folder + "/disc.off", std::to_string(fan) + "-triangle OFF disc around one vertex"},
        {folder + "/cone.off", std::to_string(fan) + "-triangle OFF cone to one tip"},
    };
    writeStl(models[0].path, stlSide);
    writeObj(models[1].path, objSide, false);
    writeObj(models[2].path, objSide, true);
    writeGltf(models[3].path, nodes);
    writeOffGrid(models[4].path, smallGrid);
    writeOffGrid(models[5].path, largeGrid);
    writeOffFan(models[6].path, fan, 0.f);
    writeOffFan(models[7].path, fan, 100.f);
    return models;
}

} // namespace

int main(int argc, char** argv)
{
    // One load, in a process of its own: "--load helper|in-process <model>".
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
        const Figures f = load(argv[3], std::strcmp(argv[2], "in-process") == 0);
        std::printf("%d %.3f %.3f %lld\n", f.read ? 1 : 0, f.wall, f.cpu, f.peak);
        osgExit();
        return 0;
    }
    // The models alone: "--models <folder> [scale]".
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--models") == 0) {
        for (const Model& model : writeModels(argv[2], argc == 4 ? std::atof(argv[3]) : 1.0))
            std::printf("%s: %s\n", model.path.c_str(), model.what.c_str());
        return 0;
    }
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int busyCount = argc > 2 ? std::atoi(argv[2]) : int(2 * processors);
    const int repeats = std::max(argc > 3 ? std::atoi(argv[3]) : 3, 1);
    const std::string loadBefore = loadAverage();

    VyrTest::TempDir folder;
    const std::vector<Model> models = writeModels(folder.str(), scale);

    std::vector<pid_t> busy;
    for (int i = 0; i < busyCount; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            busy.push_back(pid);
    }

    const MeshImportBudget budget = MeshImportBudget::fromEnvironment();
    const bool assimp = hasAssimp();
    std::printf("Mesh imports with the defaults (memory budget %.0f MiB and %u bytes per byte of files up to "
                "%.1f GiB, node limit %llu, processor time %u s and %u s per MiB)\nbeside %d busy processes on %ld "
                "processors (load average before: %s), medians of %d loads:\n",
                double(budget.memoryFloorBytes) / double(1 << 20), budget.memoryPerFileByte,
                double(budget.memoryBytes) / double(1 << 30), static_cast<unsigned long long>(budget.getMaxNodes()),
                budget.seconds, budget.secondsPerMiB, busyCount, processors, loadBefore.c_str(), repeats);
    const std::string self = "/proc/self/exe";
    for (const auto& model : models) {
        std::ifstream file(model.path, std::ios::binary | std::ios::ate);
        const UInt64 bytes = UInt64(file.tellg());
        std::printf("  %s (%.1f MiB; memory budget %.0f MiB, processor time budget %llu s):\n", model.what.c_str(),
                    double(bytes) / double(1 << 20), double(budget.getMemoryBytes(bytes)) / double(1 << 20),
                    static_cast<unsigned long long>(budget.getSeconds(bytes)));
        std::fflush(stdout);
        std::vector<Figures> inProcess, helper, library;
        for (int r = 0; r < repeats; ++r) {
            inProcess.push_back(measure({self, "--load", "in-process", model.path}, false));
            helper.push_back(measure({self, "--load", "helper", model.path}, false));
            if (assimp)
                library.push_back(measure({"assimp", "info", model.path}, true));
        }
        const Figures baseline = median(inProcess);
        print("helper process", median(helper), &baseline);
        print("in process", baseline, nullptr);
        if (assimp)
            print("assimp info", median(library), nullptr);
        std::fflush(stdout);
    }
    if (!assimp)
        std::printf("(no `assimp` command: the import library's own figures are left out)\n");
    std::printf("load average after: %s\n", loadAverage().c_str());

    for (pid_t pid : busy)
        kill(pid, SIGKILL);
    for (pid_t pid : busy)
        waitpid(pid, nullptr, 0);
    return 0;
}
