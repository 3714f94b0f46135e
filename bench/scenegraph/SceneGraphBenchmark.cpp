// Speed of the scene graph and its native scene files:
//   - creating and destroying 1M nodes;
//   - a traversal over a tree of 1M nodes;
//   - writing and reading a scene of 2M triangles (positions, normals, indices) as
//     "osb" and "osg", in MB/s of file, beside a plain memcpy, fwrite and fread of as
//     many bytes in the same run; the plain write is put on disk (fdatasync) before it
//     counts as done, as a scene write is. The binary format should reach a third of the
//     plain copy's rate at least.
//   SceneGraphBenchmark [nodes=1000000] [grid=1000 (2 * grid^2 triangles)] [folder=$TMPDIR]
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGInit.h"
#include "OSGSceneFileHandler.h"
#include "OSGThread.h"
#include "OSGTraverse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace OSG;

namespace {

typedef std::chrono::steady_clock Clock;

// The best of `runs` timings of `work`, in seconds.
double best(int runs, const std::function<void()>& work)
{
    // Larger than a real timing, so the first run replaces it; with zero runs it would be returned
    // as it stands.
    double result = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        work();
        result = std::min(result, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return result;
}

double megabytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Times creation, destruction and traversal in turn. The flat list of unconnected nodes serves the
// first two, and a separate tree built outside the timings serves the third.
void nodeFigures(UInt32 count)
{
    std::vector<NodeRecPtr> nodes;
    // Reserving here keeps the list's own reallocations out of the creation time.
    nodes.reserve(count);
    double create = best(3, [&] {
        // Each run starts from an empty list. From the second run on, this also releases the
        // previous run's nodes within the timed work.
        nodes.clear();
        for (UInt32 i = 0; i < count; ++i)
            nodes.push_back(NodeRecPtr(Node::create()));
    });
    double destroy = 0;
    {
        // Timed once and not through best(), because the nodes left by the last creation run can
        // be destroyed only once.
        Clock::time_point start = Clock::now();
        nodes.clear();
        destroy = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Creating and destroying nodes records entries in the change list; emptying it here keeps
    // them from piling up into the next measurement.
    commitChangesAndClear();
    std::printf("create %u nodes:   %8.1f ms  (%6.1f ns per node)\n", count, create * 1e3, create * 1e9 / count);
    std::printf("destroy %u nodes:  %8.1f ms  (%6.1f ns per node)\n", count, destroy * 1e3, destroy * 1e9 / count);

    // A tree of groups, ten children per inner node.
    NodeRecPtr root = Node::create();
    root->setCore(GroupRecPtr(Group::create()));
    // Plain pointers are enough here: root is held by its own pointer, and addChild makes each
    // parent hold its children.
    std::vector<Node*> level{root.get()};
    UInt32 made = 1;
    // Fills the tree level by level and stops exactly at count, even in the middle of a parent.
    // For 1000000 nodes the levels hold 1, 10, 100 and so on up to 100000, together 111111, and
    // the last level takes the remaining 888889. The root exists in any case, so a count of 0
    // still gives one node.
    while (made < count) {
        std::vector<Node*> next;
        for (Node* parent : level) {
            for (UInt32 c = 0; c < 10 && made < count; ++c, ++made) {
                NodeRecPtr child = Node::create();
                child->setCore(GroupRecPtr(Group::create()));
                parent->addChild(child);
                next.push_back(child.get());
            }
        }
        level.swap(next);
    }
    commitChangesAndClear();
    UInt32 visited = 0;
    double walk = best(5, [&] {
        // Reset in each run, so after five runs it holds the nodes of one walk, which the time per
        // node is divided by.
        visited = 0;
        traverse(root.get(), [&](Node*) {
            ++visited;
            return ActionBase::Continue;
        });
    });
    std::printf("traverse %u nodes: %8.1f ms  (%6.1f ns per node)\n", visited, walk * 1e3, walk * 1e9 / visited);
    // Dropping the root releases the whole tree, so it is gone before the file measurements start.
    root = nullptr;
    commitChangesAndClear();
}

// Builds an indexed surface over the unit square with (n + 1)^2 shared vertices and two triangles
// per cell. For n = 1000 that is 1002001 vertices and 6000000 indices.
NodeTransitPtr makeGrid(UInt32 n)
{
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr normals = GeoVec3fProperty::create();
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    MFPnt3f& pos = positions->editField();
    MFVec3f& nor = normals->editField();
    MFUInt32& idx = indices->editField();
    pos.reserve((n + 1) * (n + 1));
    nor.reserve((n + 1) * (n + 1));
    idx.reserve(6 * n * n);
    for (UInt32 y = 0; y <= n; ++y) {
        for (UInt32 x = 0; x <= n; ++x) {
            // The cast comes before the division; dividing the integers would give 0 for every x
            // below n.
            Real32 fx = static_cast<Real32>(x) / n, fy = static_cast<Real32>(y) / n;
            pos.push_back(Pnt3f(fx, fy, 0.1f * fx * fy));
            nor.push_back(Vec3f(0, 0, 1));
        }
    }
    for (UInt32 y = 0; y < n; ++y) {
        for (UInt32 x = 0; x < n; ++x) {
            // Corners of one cell: a and b lie on row y, c and d above them on the next row, n + 1
            // vertices further on. With n = 2, x = 1, y = 0 they are 1, 2, 4, 5, giving triangles
            // 1 2 5 and 1 5 4, both counterclockwise seen from +z, the side the normals point to.
            UInt32 a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            for (UInt32 v : {a, b, d, a, d, c})
                idx.push_back(v);
        }
    }
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    // One primitive covers the whole surface: a single type entry, paired with a single length
    // that counts all indices.
    types->push_back(GL_TRIANGLES);
    lengths->push_back(6 * n * n);
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setNormals(normals);
    geo->setIndices(indices);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

double fileSize(const std::string& path)
{
    // A file that cannot be examined counts as 0 bytes.
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0.0;
}

// One plain write and read of `bytes` bytes, the way the formats are measured.
struct PlainFile
{
    // Both buffers are filled on construction, so their memory is already in use before copy() is
    // timed.
    std::vector<char> source, target;
    std::string path;

    PlainFile(SizeT bytes, std::string file)
        : source(bytes, 1)
        , target(bytes, 0)
        , path(std::move(file))
    {}
    ~PlainFile() { std::remove(path.c_str()); }

    void copy() { std::memcpy(target.data(), source.data(), source.size()); }
    void write()
    {
        // The order matters: fflush hands the stdio buffer to the system, and only then can
        // fdatasync put it on disk. The chain stops at the first failure, so a null file is never
        // written to.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(source.data(), 1, source.size(), f) != source.size() || std::fflush(f) != 0
            || ::fdatasync(::fileno(f)) != 0)
            std::printf("plain write failed\n");
        if (f != nullptr)
            std::fclose(f);
    }
    void read()
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // The buffer is made anew in each call, so its allocation counts towards the read time.
        // The file must already have been written by write().
        std::vector<char> data(source.size());
        if (f == nullptr || std::fread(data.data(), 1, data.size(), f) != data.size())
            std::printf("plain read failed\n");
        if (f != nullptr)
            std::fclose(f);
    }
};

void fileFigures(UInt32 grid, const std::string& folder)
{
    NodeRecPtr scene = makeGrid(grid);
    commitChangesAndClear();
    std::printf("\nscene: %u triangles, %u vertices; best of 5 rounds, each writing and reading the\n"
                "file and the same number of plain bytes in turn\n",
                2 * grid * grid, (grid + 1) * (grid + 1));

    for (const char* suffix : {"osb", "osg"}) {
        std::string path = folder + "/SceneGraphBenchmark." + suffix;
        // This untimed write creates the file, whose size decides how many bytes the plain
        // operations handle.
        bool ok = SceneFileHandler::the()->write(scene, path.c_str());
        double bytes = fileSize(path);
        PlainFile plain(static_cast<SizeT>(bytes), folder + "/SceneGraphBenchmark.raw");
        double write = 1e30, read = 1e30, plainCopy = 1e30, plainWrite = 1e30, plainRead = 1e30;
        for (int round = 0; round < 5; ++round) {
            // The write stands before "&& ok", so it still runs after an earlier failure, and one
            // failure keeps ok false for the rest.
            write = std::min(write, best(1, [&] { ok = SceneFileHandler::the()->write(scene, path.c_str()) && ok; }));
            plainWrite = std::min(plainWrite, best(1, [&] { plain.write(); }));
            NodeRecPtr copy;
            read = std::min(read, best(1, [&] { copy = SceneFileHandler::the()->read(path.c_str()); }));
            ok = ok && copy != nullptr;
            // The scene just read is released outside the timings, so rounds do not add up in
            // memory.
            copy = nullptr;
            commitChangesAndClear();
            plainRead = std::min(plainRead, best(1, [&] { plain.read(); }));
            plainCopy = std::min(plainCopy, best(1, [&] { plain.copy(); }));
        }
        std::remove(path.c_str());
        double mb = megabytes(bytes);
        std::printf("%s %7.1f MB: write %7.1f ms %7.1f MB/s  read %7.1f ms %7.1f MB/s%s\n", suffix, mb, write * 1e3,
                    mb / write, read * 1e3, mb / read, ok ? "" : "  (FAILED)");
        std::printf("    plain, same bytes: memcpy %7.1f MB/s  fwrite+fdatasync %7.1f MB/s  fread %7.1f MB/s\n",
                    mb / plainCopy, mb / plainWrite, mb / plainRead);
        // Both sides move the same number of bytes, so the ratio of rates is the inverse ratio of
        // times: 100 ms plain against 250 ms gives 0.40.
        std::printf("    %s against plain: write %.2f of fwrite+fdatasync, read %.2f of fread%s\n", suffix,
                    plainWrite / write, plainRead / read,
                    std::string(suffix) == "osb" ? " (goal: at least 0.33 each)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 here, not the default.
    UInt32 nodes = argc > 1 ? static_cast<UInt32>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    UInt32 grid = argc > 2 ? static_cast<UInt32>(std::strtoul(argv[2], nullptr, 10)) : 1000;
    const char* tmp = std::getenv("TMPDIR");
    // The third argument wins, then TMPDIR, then /tmp.
    std::string folder = argc > 3 ? argv[3] : (tmp != nullptr ? tmp : "/tmp");
    if (!osgInit(argc, argv))
        return 1;
    // Both functions hold their nodes in local pointers, so everything is released before osgExit
    // runs.
    nodeFigures(nodes);
    fileFigures(grid, folder);
    osgExit();
    return 0;
}
