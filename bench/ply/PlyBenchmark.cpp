// Speed of the PLY parser and of the PLY reader plug-in on a binary and an ASCII point cloud.
// These ways of reading each file are timed: the parser through its callback interface, a call per
// value, into per-vertex records ("parser by value"); for the binary file also the parser handing
// whole records to a callback that decodes them into the same records ("parser by records"); a
// plain loop that decodes the same bytes, each 27-byte record into a preallocated array, without
// the parser (for ASCII a std::from_chars loop); and the whole read by the reader plug-in, from the
// file to a drawable geometry ("whole load"). Every run is a fresh process of its own that has read
// a one-vertex file first, so all find memory as a program that has just started does; the ways run
// in turn, one after the other, and the figures are medians over the repeats (wall and CPU time:
// CPU time is what counts on a loaded machine). The ratios are medians of the ratios of runs made
// side by side, each way against the plain loop. The whole load's peak memory is printed beside the
// file and geometry sizes.
// Last, the same files and a triangle mesh are loaded by the other programs users would pick
// instead, where they are installed (peer_loads.sh beside this file), with the ratios of the times.
//   PlyBenchmark [binary vertices] [ascii vertices] [mesh triangles] [repeats]
//                (default 10000000, 2000000, 1000000 and 5)
#include "../support/ProcessMemory.h"
#include "Cloudsip.h"
#include "OSGGeometry.h"
#include "OSGInit.h"
#include "PlyParser.h"
#include "TempDir.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// One vertex as a PLY reader keeps it.
struct VertexRecord
{
    float x, y, z, nx, ny, nz;
    std::uint8_t red, green, blue, alpha;
    bool operator==(const VertexRecord& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

const char* const floatNames[] = {"x", "y", "z", "nx", "ny", "nz"};
float VertexRecord::*const floatFields[] = {&VertexRecord::x,  &VertexRecord::y,  &VertexRecord::z,
                                            &VertexRecord::nx, &VertexRecord::ny, &VertexRecord::nz};
const char* const byteNames[] = {"red", "green", "blue"};
std::uint8_t VertexRecord::*const byteFields[] = {&VertexRecord::red, &VertexRecord::green, &VertexRecord::blue};
constexpr int valuesPerVertex = 9;
constexpr std::size_t blockSize = 1 << 20;

std::string header(const char* format, long vertices)
{
    std::string text = std::string("ply\nformat ") + format + " 1.0\nelement vertex " + std::to_string(vertices) + "\n";
    for (const char* name : floatNames)
        text += std::string("property float ") + name + "\n";
    for (const char* name : byteNames)
        text += std::string("property uchar ") + name + "\n";
    return text + "end_header\n";
}

// Deterministic vertex values: positions within +-100, unit-ish normals, any colour.
VertexRecord makeVertex(std::uint64_t& state)
{
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 32);
    };
    VertexRecord v{};
    for (int i = 0; i < 3; ++i)
        v.*floatFields[i] = static_cast<float>(next() % 2000000) / 10000.0f - 100.0f;
    for (int i = 3; i < 6; ++i)
        v.*floatFields[i] = static_cast<float>(next() % 2000001) / 1000000.0f - 1.0f;
    for (auto field : byteFields)
        v.*field = static_cast<std::uint8_t>(next());
    return v;
}

void writeBinary(const std::filesystem::path& path, long vertices)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    std::string text = header("binary_little_endian", vertices);
    std::fwrite(text.data(), 1, text.size(), file);
    std::uint64_t state = 1;
    std::vector<char> block;
    for (long i = 0; i < vertices; ++i) {
        VertexRecord v = makeVertex(state);
        char bytes[27];
        for (int f = 0; f < 6; ++f)
            std::memcpy(bytes + 4 * f, &(v.*floatFields[f]), 4);
        for (int b = 0; b < 3; ++b)
            bytes[24 + b] = static_cast<char>(v.*byteFields[b]);
        block.insert(block.end(), bytes, bytes + sizeof bytes);
        if (block.size() >= blockSize) {
            std::fwrite(block.data(), 1, block.size(), file);
            block.clear();
        }
    }
    std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
}

void writeAscii(const std::filesystem::path& path, long vertices)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    std::string text = header("ascii", vertices);
    std::uint64_t state = 1;
    for (long i = 0; i < vertices; ++i) {
        VertexRecord v = makeVertex(state);
        char line[256];
        char* p = line;
        for (auto field : floatFields) {
            p = std::to_chars(p, line + sizeof line, v.*field).ptr;
            *p++ = ' ';
        }
        for (auto field : byteFields) {
            p = std::to_chars(p, line + sizeof line, static_cast<int>(v.*field)).ptr;
            *p++ = ' ';
        }
        p[-1] = '\n';
        text.append(line, p);
        if (text.size() >= blockSize) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// A binary triangle mesh: a square grid of vertices, two triangles per cell.
long writeMesh(const std::filesystem::path& path, long triangles)
{
    long side = 2;
    while (2 * side * side < triangles)
        ++side;
    const long vertices = (side + 1) * (side + 1);
    const long faces = 2 * side * side;
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string text = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices)
                             + "\nproperty float x\nproperty float y\nproperty float z\nelement face "
                             + std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::vector<char> block;
    auto put = [&block, file](const void* data, std::size_t size) {
        block.insert(block.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
        if (block.size() >= blockSize) {
            std::fwrite(block.data(), 1, block.size(), file);
            block.clear();
        }
    };
    for (long row = 0; row <= side; ++row)
        for (long column = 0; column <= side; ++column) {
            const float p[3] = {static_cast<float>(column), static_cast<float>(row),
                                static_cast<float>((row * 7 + column * 3) % 11) * 0.1f};
            put(p, sizeof p);
        }
    for (long row = 0; row < side; ++row)
        for (long column = 0; column < side; ++column) {
            const std::int32_t a = static_cast<std::int32_t>(row * (side + 1) + column);
            const std::int32_t b = a + 1, c = a + static_cast<std::int32_t>(side + 1), d = c + 1;
            const std::uint8_t three = 3;
            const std::int32_t first[3] = {a, b, d}, second[3] = {a, d, c};
            put(&three, 1);
            put(first, sizeof first);
            put(&three, 1);
            put(second, sizeof second);
        }
    std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
    return vertices;
}

void writeTiny(const std::filesystem::path& path)
{
    std::ofstream(path) << "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                           "property float z\nend_header\n0 0 0\n";
}

// --- Through the callback interface, as a PLY reader does it ---

// One binary record of the benchmark's layout, little-endian as the file is written.
void decodeRecord(const char* data, VertexRecord& v)
{
    for (int f = 0; f < 6; ++f)
        std::memcpy(&(v.*floatFields[f]), data + 4 * f, 4);
    for (int b = 0; b < 3; ++b)
        v.*byteFields[b] = static_cast<std::uint8_t>(data[24 + b]);
}

// Stores the value into field idata (of the given field table) of record instance_index.
template <typename T, T VertexRecord::*const* Fields>
int storeValue(p_ply_argument argument)
{
    void* records = nullptr;
    long field = 0;
    long index = 0;
    ply_get_argument_user_data(argument, &records, &field);
    ply_get_argument_element(argument, nullptr, &index);
    double value = ply_get_argument_value(argument);
    T& target = (*static_cast<std::vector<VertexRecord>*>(records))[index].*Fields[field];
    if constexpr (std::is_integral_v<T>)
        target = static_cast<T>(static_cast<long>(value)); // the low bits, as a PLY reader keeps colours
    else
        target = static_cast<T>(value);
    return 1;
}

bool readWithCallbacks(const std::filesystem::path& path, std::vector<VertexRecord>& records)
{
    p_ply ply = ply_open(path.c_str(), nullptr, 0, nullptr);
    if (!ply || !ply_read_header(ply)) {
        ply_close(ply);
        return false;
    }
    // The instance count is checked against the file size by the parser, so it may size the records.
    long count = ply_set_read_cb(ply, "vertex", "x", storeValue<float, floatFields>, &records, 0);
    records.assign(static_cast<std::size_t>(count), VertexRecord{});
    for (long f = 1; f < 6; ++f)
        ply_set_read_cb(ply, "vertex", floatNames[f], storeValue<float, floatFields>, &records, f);
    for (long b = 0; b < 3; ++b)
        ply_set_read_cb(ply, "vertex", byteNames[b], storeValue<std::uint8_t, byteFields>, &records, b);
    bool ok = ply_read(ply) == 1;
    ply_close(ply);
    return ok;
}

int storeRecords(const char* data, long first, long count, void* records, long)
{
    VertexRecord* next = static_cast<std::vector<VertexRecord>*>(records)->data() + first;
    for (long i = 0; i < count; ++i, data += 27)
        decodeRecord(data, *next++);
    return 1;
}

bool readWithRecords(const std::filesystem::path& path, std::vector<VertexRecord>& records)
{
    p_ply ply = ply_open(path.c_str(), nullptr, 0, nullptr);
    bool ok = ply && ply_read_header(ply);
    long count = 0; // checked against the file size by the parser, as in readWithCallbacks
    ply_get_element_info(ply_get_next_element(ply, nullptr), nullptr, &count);
    records.assign(static_cast<std::size_t>(count), VertexRecord{});
    ok = ok && ply_set_records_cb(ply, "vertex", storeRecords, &records, 0) == 27 && ply_read(ply) == 1;
    ply_close(ply);
    return ok;
}

// --- A plain loop over the same bytes, read in the same blocks ---

// Reads the file block by block after its header; consume gets the unread bytes and returns how
// many it used, the rest is kept in front of the next block.
bool readBlocks(const std::filesystem::path& path,
                const std::function<std::size_t(const char*, std::size_t, bool)>& consume)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<char> buffer(blockSize);
    std::size_t have = std::fread(buffer.data(), 1, buffer.size(), file);
    const char* marker = "end_header\n";
    char* body = std::search(buffer.data(), buffer.data() + have, marker, marker + std::strlen(marker));
    std::size_t start = static_cast<std::size_t>(body - buffer.data()) + std::strlen(marker);
    std::memmove(buffer.data(), buffer.data() + start, have - start);
    have -= start;
    bool last = false;
    while (!last) {
        have += std::fread(buffer.data() + have, 1, buffer.size() - have, file);
        last = have < buffer.size();
        std::size_t used = consume(buffer.data(), have, last);
        std::memmove(buffer.data(), buffer.data() + used, have - used);
        have -= used;
    }
    std::fclose(file);
    return true;
}

bool readBinaryPlain(const std::filesystem::path& path, long vertices, std::vector<VertexRecord>& records)
{
    records.assign(static_cast<std::size_t>(vertices), VertexRecord{});
    std::size_t next = 0;
    return readBlocks(path, [&](const char* data, std::size_t size, bool) {
        std::size_t used = 0;
        for (; used + 27 <= size && next < records.size(); used += 27)
            decodeRecord(data + used, records[next++]);
        return used;
    });
}

bool readAsciiPlain(const std::filesystem::path& path, long vertices, std::vector<VertexRecord>& records)
{
    records.assign(static_cast<std::size_t>(vertices), VertexRecord{});
    std::size_t next = 0;
    return readBlocks(path, [&](const char* data, std::size_t size, bool last) {
        // Whole lines only; the end of the block waits for the next one.
        const char* end = data + size;
        if (!last)
            while (end > data && end[-1] != '\n')
                --end;
        const char* p = data;
        auto token = [&p, end](auto& value) {
            while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
                ++p;
            const char* stop = p;
            while (stop < end && *stop != ' ' && *stop != '\n' && *stop != '\r' && *stop != '\t')
                ++stop;
            std::from_chars(p, stop, value);
            p = stop;
        };
        while (next < records.size()) {
            const char* probe = p;
            while (probe < end && (*probe == ' ' || *probe == '\n'))
                ++probe;
            if (probe == end)
                break;
            VertexRecord& v = records[next++];
            for (auto field : floatFields)
                token(v.*field);
            for (auto field : byteFields) {
                int value = 0;
                token(value);
                v.*field = static_cast<std::uint8_t>(value);
            }
        }
        return static_cast<std::size_t>(p - data);
    });
}

// --- Measuring, each run in a fresh process ---

// What one run reports back to the benchmark.
struct ChildRun
{
    bool ok = false;
    double seconds = 0.0;       // wall time of the read
    double cpuSeconds = 0.0;    // CPU time of the read (user and system)
    long startKb = 0;           // resident before the read
    long peakKb = 0;            // highest resident during the process, the read included
    double geometryBytes = 0.0; // the values of the geometry's properties (whole load)
};

double cpuNow()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double propertyBytes(const OSG::GeoProperty* property)
{
    return property ? static_cast<double>(property->size()) * property->getStride() : 0.0;
}

// How a run reads its file.
enum class Way
{
    Parser,        // the callback interface into records
    ParserRecords, // whole records handed to a callback
    PlainBinary,   // the plain decoding loop
    PlainAscii,    // the std::from_chars loop
    WholeLoad,     // the reader plug-in, to a geometry
};
const char* const wayNames[] = {"parser", "parser-records", "binary-loop", "ascii-loop", "load"};
constexpr int wayCount = 5;

// One run in this process, which has done nothing else (the benchmark runs itself with
// "--run WAY FILE VERTICES FD WARM" for it): its memory is as fresh as that of a program that has
// just started. A one-vertex file (WARM) is read the same way first, as a running program has read
// files before: what is set up once per program does not count, just as the other programs'
// start-up does not.
ChildRun runHere(Way way, const char* path, long vertices, const char* warm)
{
    ChildRun result;
    std::vector<VertexRecord> records;
    OSG::osgInit(0, nullptr);
    Cloudsip reader(nullptr, nullptr, nullptr);
    auto once = [&](const char* file, long count) -> bool {
        switch (way) {
        case Way::Parser:
            return readWithCallbacks(file, records);
        case Way::ParserRecords:
            return readWithRecords(file, records);
        case Way::PlainBinary:
            return readBinaryPlain(file, count, records);
        case Way::PlainAscii:
            return readAsciiPlain(file, count, records);
        case Way::WholeLoad:
            break;
        }
        return false;
    };
    OSG::NodeRecPtr node;
    if (way == Way::WholeLoad)
        reader.read(warm);
    else
        once(warm, 1);
    std::vector<VertexRecord>().swap(records);
    result.startKb = Bench::statusKb("VmRSS:");
    Bench::resetPeak();
    const double cpuStart = cpuNow();
    const auto start = std::chrono::steady_clock::now();
    if (way == Way::WholeLoad)
        node = reader.read(path);
    else
        result.ok = once(path, vertices) && records.size() == static_cast<std::size_t>(vertices);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = cpuNow() - cpuStart;
    result.peakKb = Bench::statusKb("VmHWM:");
    if (way != Way::WholeLoad)
        return result;
    auto* geometry = node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
    result.ok =
        geometry && geometry->getPositions() && geometry->getPositions()->size() == static_cast<std::size_t>(vertices);
    if (geometry) {
        for (OSG::UInt16 slot = 0; slot < OSG::Geometry::MaxAttribs; ++slot)
            result.geometryBytes += propertyBytes(geometry->getProperty(slot));
        result.geometryBytes += propertyBytes(geometry->getTypes()) + propertyBytes(geometry->getLengths());
        if (geometry->getIndices())
            result.geometryBytes += propertyBytes(geometry->getIndices());
    }
    return result;
}

// The one-vertex file every fresh process reads first.
std::filesystem::path warmFile;

// Runs one read in a fresh process of this program; its log and progress line are silenced and
// its figures come back through a pipe.
ChildRun runInChild(Way way, const std::filesystem::path& path, long vertices)
{
    ChildRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    std::fflush(stdout);
    const std::string count = std::to_string(vertices);
    const std::string figures = std::to_string(pipeEnds[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const char* argv[] = {"PlyBenchmark",   "--run",       wayNames[static_cast<int>(way)],
                              path.c_str(),     count.c_str(), figures.c_str(),
                              warmFile.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (child > 0 && ::read(pipeEnds[0], &run, sizeof run) != sizeof run)
        run.ok = false;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The machine's load, printed beside the figures.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return "load average " + one + ", " + five + ", " + fifteen + " on "
           + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

// The runs of one way of reading, in the order they were made.
struct Series
{
    std::vector<ChildRun> runs;
    std::vector<double> wall() const
    {
        std::vector<double> v;
        for (const ChildRun& r : runs)
            v.push_back(r.seconds);
        return v;
    }
    std::vector<double> cpu() const
    {
        std::vector<double> v;
        for (const ChildRun& r : runs)
            v.push_back(r.cpuSeconds);
        return v;
    }
};

void printRow(const char* what, const Series& series, double megabytes, double values)
{
    const std::vector<double> wall = series.wall();
    const double cpu = median(series.cpu());
    std::printf("  %-22s %8.1f ms CPU %8.1f ms wall (%.1f .. %.1f) %8.1f MB/s %7.2f ns/value\n", what, cpu * 1e3,
                median(wall) * 1e3, *std::min_element(wall.begin(), wall.end()) * 1e3,
                *std::max_element(wall.begin(), wall.end()) * 1e3, megabytes / cpu, cpu * 1e9 / values);
}

// The median of the ratios of runs made side by side, in CPU and in wall time; a goal of 0 is none.
void printRatio(const std::string& what, const Series& over, const Series& under, double goal)
{
    std::vector<double> cpu, wall;
    for (std::size_t i = 0; i < over.runs.size() && i < under.runs.size(); ++i) {
        cpu.push_back(over.runs[i].cpuSeconds / under.runs[i].cpuSeconds);
        wall.push_back(over.runs[i].seconds / under.runs[i].seconds);
    }
    const double ratio = median(cpu);
    std::printf("  %s: %.2fx CPU, %.2fx wall (medians of %zu paired runs", what.c_str(), ratio, median(wall),
                cpu.size());
    if (goal > 0.0)
        std::printf("; goal: at most %.1fx): %s\n", goal, ratio <= goal ? "met" : "NOT met");
    else
        std::printf(")\n");
}

void printMemory(const Series& loads, double megabytes)
{
    ChildRun most;
    for (const ChildRun& run : loads.runs) {
        most.peakKb = std::max(most.peakKb, run.peakKb);
        most.startKb = std::max(most.startKb, run.startKb);
        most.geometryBytes = run.geometryBytes;
    }
    const double peakMb = most.peakKb * 1024.0 / 1e6;
    const double readMb = (most.peakKb - most.startKb) * 1024.0 / 1e6;
    const double geometryMb = most.geometryBytes / 1e6;
    const double blockMb = static_cast<double>(blockSize) / 1e6;
    std::printf("  memory: file %.1f MB; peak of the read %.1f MB (%.2fx the file; process %.1f MB); geometry "
                "%.1f MB + one parse block %.1f MB = %.1f MB (goal: peak at most that): %s\n",
                megabytes, readMb, readMb / megabytes, peakMb, geometryMb, blockMb, geometryMb + blockMb,
                readMb <= geometryMb + blockMb ? "met" : "NOT met");
}

// Runs the given ways in turn, repeats times, rotating which goes first; false when a read failed.
bool runInTurn(const std::vector<Way>& ways, const std::filesystem::path& path, long vertices, int repeats,
               std::vector<Series>& series)
{
    series.assign(ways.size(), Series());
    for (int i = 0; i < repeats; ++i) {
        for (std::size_t k = 0; k < ways.size(); ++k) {
            const std::size_t w = (k + static_cast<std::size_t>(i)) % ways.size();
            ChildRun run = runInChild(ways[w], path, vertices);
            if (!run.ok) {
                std::printf("  %s read of %s failed\n", wayNames[static_cast<int>(ways[w])], path.c_str());
                return false;
            }
            series[w].runs.push_back(run);
        }
    }
    return true;
}

// Our whole-load wall times by file, for the comparison with the peers.
std::map<std::string, std::vector<double>> ownLoads;

// A way of reading measured against the plain loop: its row's name and its goal (0: none).
struct Measured
{
    Way way;
    const char* name;
    double goal;
};

void measure(const char* title, const std::filesystem::path& path, long vertices, int repeats, Way plain,
             const char* plainName, const std::vector<Measured>& ways)
{
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const double values = static_cast<double>(vertices) * valuesPerVertex;
    std::printf("%s: %ld vertices, %.1f MB, %.0f values; %d runs of each way in turn (%s)\n", title, vertices,
                megabytes, values, repeats, loadAverage().c_str());
    {
        // The parser and the plain loop must fill the same records.
        std::vector<VertexRecord> viaLoop;
        const bool loopRead = (plain == Way::PlainAscii ? readAsciiPlain : readBinaryPlain)(path, vertices, viaLoop);
        for (const Measured& m : ways) {
            if (m.way == Way::WholeLoad)
                continue;
            std::vector<VertexRecord> viaParser;
            const bool read =
                loopRead && (m.way == Way::ParserRecords ? readWithRecords : readWithCallbacks)(path, viaParser);
            std::printf("  %s and %s fill the records: %s\n", m.name, plainName,
                        !read                  ? "READ FAILED"
                        : viaParser == viaLoop ? "identical"
                                               : "DIFFER");
        }
    }
    std::vector<Way> order{plain};
    for (const Measured& m : ways)
        order.push_back(m.way);
    std::vector<Series> series;
    if (!runInTurn(order, path, vertices, repeats, series))
        return;
    printRow(plainName, series[0], megabytes, values);
    for (std::size_t k = 0; k < ways.size(); ++k)
        printRow(ways[k].name, series[k + 1], megabytes, values);
    for (std::size_t k = 0; k < ways.size(); ++k)
        printRatio(std::string(ways[k].name) + " / plain loop", series[k + 1], series[0], ways[k].goal);
    for (std::size_t k = 0; k < ways.size(); ++k) {
        if (ways[k].way == Way::WholeLoad) {
            printMemory(series[k + 1], megabytes);
            ownLoads[path.string()] = series[k + 1].wall();
        }
    }
}

// --- The same files loaded by other programs ---

// Runs the peer script (no shell between us and it: the paths go as arguments) and gives its lines.
std::vector<std::string> runPeerScript(const std::vector<std::string>& arguments)
{
    std::vector<std::string> lines;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return lines;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 1);
        std::vector<char*> argv;
        static char bash[] = "/bin/bash";
        argv.push_back(bash);
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(bash, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

void comparePeers(const std::filesystem::path& tiny, const std::vector<std::pair<std::string, std::string>>& files,
                  int repeats)
{
    std::printf("Other programs loading the same files (seconds less each program's start-up and exit on a "
                "one-vertex file; Open3D timed inside Python; %d runs each; ratio = ours / theirs, medians):\n",
                repeats);
    std::vector<std::string> arguments{PLY_PEER_SCRIPT, std::to_string(repeats), tiny.string()};
    for (const auto& file : files)
        arguments.push_back(file.second);
    for (const std::string& line : runPeerScript(arguments)) {
        std::istringstream words(line);
        std::string kind, name, path;
        words >> kind >> name;
        if (kind == "fail") {
            words >> path;
            std::printf("  %-12s could not load %s\n", name.c_str(), path.c_str());
            continue;
        }
        if (kind == "skip") {
            std::string reason;
            std::getline(words, reason);
            std::printf("  %-12s skipped:%s\n", name.c_str(), reason.c_str());
            continue;
        }
        words >> path;
        std::vector<double> times;
        for (double t = 0; words >> t;)
            times.push_back(t);
        std::string title = path;
        for (const auto& file : files)
            if (file.second == path)
                title = file.first;
        const auto own = ownLoads.find(path);
        if (times.empty() || own == ownLoads.end()) {
            std::printf("  %-12s %-8s no figure\n", name.c_str(), title.c_str());
            continue;
        }
        const double theirs = median(times);
        const double ours = median(own->second);
        if (!(theirs > 0.0)) {
            // Its start-up on the one-vertex file took as long as the whole load: no time is left to compare.
            std::printf("  %-12s %-8s not measurable: time less start-up %.1f ms (%.1f .. %.1f); ours %.1f ms\n",
                        name.c_str(), title.c_str(), theirs * 1e3, *std::min_element(times.begin(), times.end()) * 1e3,
                        *std::max_element(times.begin(), times.end()) * 1e3, ours * 1e3);
            continue;
        }
        std::printf("  %-12s %-8s %9.1f ms (%.1f .. %.1f); ours %.1f ms: ratio %.2f, %s by %.2fx\n", name.c_str(),
                    title.c_str(), theirs * 1e3, *std::min_element(times.begin(), times.end()) * 1e3,
                    *std::max_element(times.begin(), times.end()) * 1e3, ours * 1e3, ours / theirs,
                    ours <= theirs ? "ahead" : "BEHIND", ours <= theirs ? theirs / ours : ours / theirs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "--run") == 0) {
        Way way = Way::WholeLoad;
        for (int w = 0; w < wayCount; ++w)
            if (std::strcmp(argv[2], wayNames[w]) == 0)
                way = static_cast<Way>(w);
        const ChildRun run = runHere(way, argv[3], std::atol(argv[4]), argv[6]);
        const int figures = std::atoi(argv[5]);
        return ::write(figures, &run, sizeof run) == sizeof run ? 0 : 1;
    }
    const long binaryVertices = argc > 1 ? std::atol(argv[1]) : 10000000;
    const long asciiVertices = argc > 2 ? std::atol(argv[2]) : 2000000;
    const long meshTriangles = argc > 3 ? std::atol(argv[3]) : 1000000;
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    const VyrTest::TempDir folder;
    const std::filesystem::path& dir = folder.path();
    OSG::osgInit(0, nullptr);

    std::filesystem::path binary = dir / "binary.ply";
    std::filesystem::path ascii = dir / "ascii.ply";
    std::filesystem::path mesh = dir / "mesh.ply";
    std::filesystem::path tiny = dir / "tiny.ply";
    std::printf("Writing the test files into %s ...\n", dir.c_str());
    writeBinary(binary, binaryVertices);
    writeAscii(ascii, asciiVertices);
    const long meshVertices = writeMesh(mesh, meshTriangles);
    writeTiny(tiny);
    warmFile = tiny;

    measure("binary little endian", binary, binaryVertices, repeats, Way::PlainBinary, "plain decoding loop",
            {{Way::Parser, "parser by value", 2.0},
             {Way::ParserRecords, "parser by records", 0.0},
             {Way::WholeLoad, "whole load", 2.0}});
    measure("ascii", ascii, asciiVertices, repeats, Way::PlainAscii, "from_chars loop",
            {{Way::Parser, "parser by value", 1.5}, {Way::WholeLoad, "whole load", 1.2}});

    const double meshMb = static_cast<double>(std::filesystem::file_size(mesh)) / 1e6;
    std::printf("triangle mesh: %ld vertices, %ld triangles, %.1f MB (%s)\n", meshVertices, meshTriangles, meshMb,
                loadAverage().c_str());
    std::vector<Series> meshLoads;
    if (runInTurn({Way::WholeLoad}, mesh, meshVertices, repeats, meshLoads)) {
        printRow("whole load", meshLoads[0], meshMb, static_cast<double>(meshVertices * 3 + meshTriangles * 4));
        printMemory(meshLoads[0], meshMb);
        ownLoads[mesh.string()] = meshLoads[0].wall();
    }

    comparePeers(tiny, {{"binary", binary.string()}, {"ascii", ascii.string()}, {"mesh", mesh.string()}}, repeats);

    OSG::osgExit();
    return 0;
}
