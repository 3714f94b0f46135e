// A mesh import runs in the helper process under the import's budget, and a model is
// checked before: one whose nodes are more than the budget holds, or become more once copied
// per listing, is refused, as is one the helper cannot import within its limits. Stand-ins
// for the helper show how each way of failing is told; the budget's settings come from the
// environment.
#include "OSGGeometry.h"
#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"
#include "OSGMeshImportProcess.h"
#include "OSGRegularFile.h"
#include "OSGSceneFileHandler.h"
#include "OSGTraverse.h"

#include "MeshFileText.h"
#include "MeshImportTestProcesses.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"
#include "SlowMachine.h"
#include "TempDir.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace OSG;

namespace
{

UInt32 countNodes(Node* root, bool geometries)
{
    UInt32 count = 0;
    traverse(root, [&](Node* node) {
        count += (dynamic_cast<Geometry*>(node->getCore()) != nullptr) == geometries ? 1 : 0;
        return ActionBase::Continue;
    });
    return count;
}

// A model of one triangle, in the folder.
std::string triangleModel(VyrTest::TempDir& folder, const std::string& name = "triangle.obj")
{
    const std::string model = folder.file(name);
    OSGTest::writeText(model, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    return model;
}

// A stand-in for the helper in the folder: a shell script of the lines given.
std::string helperScript(VyrTest::TempDir& folder, const std::string& lines)
{
    const std::string helper = folder.file("helper.sh");
    OSGTest::writeText(helper, "#!/bin/sh\n" + lines);
    EXPECT_EQ(::chmod(helper.c_str(), 0700), 0);
    return helper;
}

// Every listing of a node is a copy of it and all it holds: the count the import makes is
// the count the check refuses at, whatever the format, whoever lists, and however many roots
// the nodes hang from. The message tells nodes of the file from copies, and where the limit
// comes from.
TEST(MeshImportProcess, ModelsWhoseNodesBecomeTooManyAreRefusedBeforeTheImport)
{
    VyrTest::TempDir folder;
    const auto       glb = [](const std::string& text) {
        const std::vector<UInt8> bytes = OSGTest::binaryGltf(text);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string copies  = "once a node listed more than once is copied for each listing";
    const std::string limited = "(OSG_MESH_NODE_LIMIT sets how many it may become)";
    struct Case
    {
        const char* file;
        std::string text;
        UInt64      maxNodes;
        UInt32      made;   // the nodes the import makes; 0: refused
        std::string reason; // of a refusal
    } cases[] = {
        // 2^11 - 1 nodes; the import adds no root for the one node the scene lists.
        {"doubling.gltf", OSGTest::doublingGltf(10), 2047, 2047, ""},
        {"doubling.gltf", OSGTest::doublingGltf(10), 2046, 0, "its nodes become more than 2046 " + copies},
        {"doubling.glb", glb(OSGTest::doublingGltf(10)), 2046, 0, "its nodes become more than 2046 " + copies},
        // The visual scene's node above 2^11 - 1 instanced library nodes, under a root of the
        // import's own.
        {"doubling.dae", OSGTest::nestedCollada(11, true, 2), 2048, 2049, ""},
        {"doubling.dae", OSGTest::nestedCollada(11, true, 2), 2047, 0, "its nodes become more than 2047 " + copies},
        {"children.gltf", OSGTest::listingGltf(3000, true), 3001, 3001, ""},
        {"children.gltf", OSGTest::listingGltf(3000, true), 3000, 0, "its nodes become more than 3000 " + copies},
        // The scene's listings under a root of the import's own.
        {"scene.gltf", OSGTest::listingGltf(3000, false), 3000, 3001, ""},
        {"scene.gltf", OSGTest::listingGltf(3000, false), 2999, 0, "its nodes become more than 2999 " + copies},
        // Two roots of 1501 nodes each, none listed twice: each root fits, both do not.
        // A glTF scene listing them, and the visual scene of a COLLADA file, under a root of
        // the import's own.
        {"roots.gltf", OSGTest::treeGltf(2, 1500), 3002, 3003, ""},
        {"roots.gltf", OSGTest::treeGltf(2, 1500), 3001, 0, "it has 3002 nodes, more than 3001 " + limited},
        {"roots.glb", glb(OSGTest::treeGltf(2, 1500)), 3001, 0, "it has 3002 nodes, more than 3001 " + limited},
        {"roots.dae", OSGTest::treeCollada(2, 1500), 3002, 3003, ""},
        {"roots.dae", OSGTest::treeCollada(2, 1500), 3001, 0, "it has 3002 nodes, more than 3001 " + limited},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " with at most " + std::to_string(c.maxNodes) + " nodes");
        OSGTest::ScopedMeshImportBudget limit([&c](MeshImportBudget& budget) { budget.maxNodes = c.maxNodes; });
        OSGTest::writeText(folder.file(c.file), c.text);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        NodeRecPtr                    root = SceneFileHandler::the()->read(folder.file(c.file).c_str());
        if(c.made == 0)
        {
            EXPECT_EQ(root, nullptr);
            EXPECT_TRUE(log.warned(c.reason)) << ::testing::PrintToString(log.pieces());
            continue;
        }
        ASSERT_NE(root, nullptr) << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(countNodes(root, false), c.made);
    }
}

// Without a limit of its own, the node limit is what the memory budget holds.
TEST(MeshImportProcess, TheNodeLimitFollowsTheMemoryBudget)
{
    VyrTest::TempDir  folder;
    const std::string path = folder.file("roots.gltf");
    OSGTest::writeText(path, OSGTest::treeGltf(2, 1500));
    OSGTest::ScopedMeshImportBudget budget([](MeshImportBudget& b) {
        b.maxNodes    = 0;
        b.memoryBytes = 3001 * MeshImportBudget::NodeBytes;
    });
    OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
    EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(path.c_str())), nullptr);
    EXPECT_TRUE(log.warned("it has 3002 nodes, more than 3001 (as many as the mesh import's memory budget holds: "
                           "23.4 MiB at 8.0 KiB a node"))
        << ::testing::PrintToString(log.pieces());
}

struct HelperCase
{
    const char*                            what;
    std::string                            script; // the stand-in helper, after "#!/bin/sh"
    std::function<void(MeshImportBudget&)> budget;
    std::string                            reason; // empty: the scene is read
};

// Stand-ins for the helper, given the arguments the helper is given ($2: the scene file to
// write). Each way the helper can end is told with the model's name.
TEST(MeshImportProcess, AHelperThatDoesNotHandOverASceneIsToldWhy)
{
    VyrTest::TempDir  folder;
    const std::string model = triangleModel(folder);
    // What the helper hands over for it.
    const std::string scene = folder.file("handed-over");
    std::string       error;
    ASSERT_TRUE(MeshConversion::importScene(model, UInt64(1) << 20, {}, [&](const aiScene& imported) {
        EXPECT_TRUE(MeshHandOff::write(imported, scene, UInt64(1) << 20, error)) << error;
    }));
    // A program whose import thread works, sleeps or floods the log while its main thread waits.
    const std::string standInProgram = MESH_IMPORT_STAND_IN;

    const auto        none   = [](MeshImportBudget&) {};
    const std::string least  = std::to_string(MeshImportBudget::DefaultSeconds);
    const std::string perMiB = std::to_string(MeshImportBudget::DefaultSecondsPerMiB);
    // 32 MiB and 8 bytes per byte of files, up to 1 GiB, and a sanitized build's room for what its
    // stand-in holds beside what it is told to hold; the stand-in past the room holds `beyond` MiB.
    // Under AddressSanitizer it holds some 60 MiB at its start (the sanitizer's runtime, and the
    // driver it preloads) and more at its exit (its leak check): 96 MiB more room, and 96 MiB more
    // held to pass it. Under ThreadSanitizer each MiB held has 4.6 MiB of shadow, beside 12 MiB at
    // its start: holding 48 MiB it peaked at 276 MiB in every run (96 MiB: 540 MiB), so 224 MiB more
    // room keeps it within 296 MiB and past the floor's 256 MiB, and 96 MiB held pass the room.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int sanitized = 96, beyond = 96 + 96;
#elif defined(__SANITIZE_THREAD__)
    constexpr int sanitized = 224, beyond = 96;
#else
    constexpr int sanitized = 0, beyond = 96;
#endif
    const auto grown = [](MeshImportBudget& budget) {
        budget.memoryBytes       = UInt64(1) << 30;
        budget.memoryFloorBytes  = UInt64(32 + sanitized) << 20;
        budget.memoryPerFileByte = 8;
    };
    // A second at least, none more per MiB: the stand-ins' files have a few bytes.
    const auto second = [](MeshImportBudget& budget) {
        budget.seconds       = 1;
        budget.secondsPerMiB = 0;
    };
    const HelperCase cases[] = {
        {"a scene handed over", "cp '" + scene + "' \"$2\"", none, ""},
        {"a crash", "kill -SEGV $$", none, "ended on signal 11"},
        {"an exit code of its own", "exit 7", none, "the mesh import helper ended with exit code 7"},
        {"a refusal not told", "exit 1", none, "the mesh import refused it"},
        {"the limit of its address space", "exit 3",
         [](MeshImportBudget& budget) { budget.memoryBytes = budget.memoryFloorBytes = 1 << 30; },
         "reserves more address space than the mesh import allows: 4 times the mesh import's memory budget (1.0 GiB; "
         "OSG_MESH_IMPORT_MIB sets it)"},
        // The shell holds what it reads: 200 MB past a budget of 32 MiB.
        {"the memory in use", "x=$(head -c 200000000 /dev/zero | tr '\\000' a); exec sleep 60",
         [](MeshImportBudget& budget) { budget.memoryBytes = 32 << 20; },
         "needs more memory than the mesh import's memory budget (32.0 MiB of memory in use"},
        // The memory grows with the files the import opens, as the helper tells, up to the most:
        // 72 MiB for 5 MiB of files.
        {"memory in use within what its files give",
         "exec '" + standInProgram + "' hold 5242880 48 0.3 '" + scene + "' \"$2\"", grown, ""},
        // A process that shares the helper's memory (a vfork's before its exec) holds no more.
        {"memory in use by two processes of one memory",
         "exec '" + standInProgram + "' shares 5242880 48 0.3 '" + scene + "' \"$2\"", grown, ""},
        {"memory in use beyond what its files give",
         "exec '" + standInProgram + "' hold 5242880 " + std::to_string(beyond) + " 60", grown,
         "needs more memory than the mesh import's memory budget (" + std::to_string(72 + sanitized) +
             ".0 MiB of memory in use for its 5.0 MiB of files: " + std::to_string(32 + sanitized) +
             ".0 MiB and 8 times the files, up to 1.0 GiB; OSG_MESH_IMPORT_MIB sets it)"},
        {"the processor time limit", "kill -XCPU $$", none,
         "takes longer than the mesh import's time budget (" + least +
             " s of processor time for its 32 bytes of files: " + least + " s and " + perMiB +
             " s per MiB; OSG_MESH_IMPORT_SECONDS sets the " + least + " s)"},
        // The time grows with the files the import opens, as the helper tells.
        {"the processor time of the files opened", "printf '\\016\\000\\000\\000\\001files 5242880' >&3; kill -XCPU $$",
         none,
         "time budget (" +
             std::to_string(MeshImportBudget::DefaultSeconds + 5 * MeshImportBudget::DefaultSecondsPerMiB) +
             " s of processor time for its 5.0 MiB of files"},
        // Busy past its processor time: its own limit would end it, and the watch does here.
        // Busy, it is not hung, however short the time taken for a hang.
        {"a helper busy past its processor time", "while :; do :; done",
         [&second](MeshImportBudget& budget) {
             second(budget);
             budget.hungSeconds = 1;
         },
         "takes longer than the mesh import's time budget (1 s of processor time"},
        {"a helper that hangs", "exec sleep 60", [](MeshImportBudget& budget) { budget.hungSeconds = 1; },
         "the mesh import helper hangs: it has neither used nor waited for processor time for 1 s"},
        // The helper imports on a thread of its own while its main thread waits: one whose import
        // thread works past the least time, within what the files it opened add, hands its
        // scene over; one whose every thread sleeps hangs.
        {"an import thread working within the time its files add",
         "exec '" + standInProgram + "' work 2.3 1048576 '" + scene + "' \"$2\"",
         [](MeshImportBudget& budget) {
             budget.seconds       = 1;
             budget.secondsPerMiB = 2;
             budget.hungSeconds   = 1;
         },
         ""},
        {"an import thread that sleeps", "exec '" + standInProgram + "' sleep 60",
         [](MeshImportBudget& budget) { budget.hungSeconds = 1; }, "the mesh import helper hangs"},
        // The memory is looked at however fast the helper writes its log.
        {"the memory in use while the log floods", "exec '" + standInProgram + "' flood 64 5",
         [](MeshImportBudget& budget) { budget.memoryBytes = 32 << 20; },
         "needs more memory than the mesh import's memory budget (32.0 MiB of memory in use"},
        {"a scene larger than the memory budget", "truncate -s 300M \"$2\"",
         [](MeshImportBudget& budget) { budget.memoryBytes = UInt64(256) << 20; },
         "its imported scene takes 300.0 MiB, more than the mesh import's memory budget (256.0 MiB"},
        // In MiB both would read 256.0: the figures differ as the sizes do.
        {"a scene a byte larger than the memory budget", "truncate -s 268435457 \"$2\"",
         [](MeshImportBudget& budget) { budget.memoryBytes = UInt64(256) << 20; },
         "its imported scene takes 268435457 bytes, more than the mesh import's memory budget (268435456 bytes;"},
        {"no scene file", "exit 0", none, "the mesh import handed over no scene"},
        {"no scene in the file", "echo junk > \"$2\"", none,
         "the mesh import handed over no scene: it is no hand-off of the mesh import helper"},
        {"no helper", "", [](MeshImportBudget& budget) { budget.helper = "/no/such/OSGMeshImport"; },
         "the mesh import helper '/no/such/OSGMeshImport' is missing"},
    };
    for(const HelperCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string               helper = helperScript(folder, c.script + "\n");
        OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) {
            budget.helper = helper;
            c.budget(budget);
        });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        NodeRecPtr                      read = SceneFileHandler::the()->read(model.c_str());
        if(c.reason.empty())
        {
            ASSERT_NE(read, nullptr) << ::testing::PrintToString(log.pieces());
            EXPECT_EQ(countNodes(read, true), 1u);
            continue;
        }
        EXPECT_EQ(read, nullptr);
        EXPECT_TRUE(log.warned(c.reason)) << ::testing::PrintToString(log.pieces());
        EXPECT_TRUE(log.warned("triangle.obj"));
    }
}

// Points TMPDIR, where the helper's hand-off goes, at a folder of the test's own while it lives.
class HandOffFolder
{
  public:
    explicit HandOffFolder(const VyrTest::TempDir& folder) : _path(folder.path() / "tmp")
    {
        std::filesystem::create_directory(_path);
        const char* former = std::getenv("TMPDIR");
        _hadFormer         = former != nullptr;
        _former            = _hadFormer ? former : "";
        ::setenv("TMPDIR", _path.c_str(), 1);
    }
    ~HandOffFolder()
    {
        if(_hadFormer)
            ::setenv("TMPDIR", _former.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    HandOffFolder(const HandOffFolder&)            = delete;
    HandOffFolder& operator=(const HandOffFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
    bool                  _hadFormer = false;
    std::string           _former;
};

// The helper's scene goes to the temporary folder: a helper killed while writing it leaves
// what it wrote there, and that goes with the read that gave up.
TEST(MeshImportProcess, AHelperKilledWhileWritingItsSceneLeavesNoFileBehind)
{
    VyrTest::TempDir      folder;
    const std::string     model  = triangleModel(folder);
    const std::string     helper = helperScript(folder, "echo part > \"$2\"; kill -KILL $$\n");
    NodeRecPtr            read;
    std::filesystem::path temporary;
    {
        HandOffFolder                   handOffs(folder);
        OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) { budget.helper = helper; });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        temporary = handOffs.path();
        read      = SceneFileHandler::the()->read(model.c_str());
        EXPECT_TRUE(log.warned("ended on signal 9")) << ::testing::PrintToString(log.pieces());
    }

    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(VyrTest::namesIn(temporary), std::set<std::string>());
}

// A program killed during an import leaves its hand-off in the temporary folder: the next
// import removes the hand-offs no running import holds, and nothing else there, however like
// a hand-off its name or however it leads to one.
TEST(MeshImportProcess, TheNextImportRemovesTheHandOffsOfKilledPrograms)
{
    VyrTest::TempDir  folder;
    const std::string model  = triangleModel(folder);
    const std::string helper = helperScript(folder, "exit 1\n");
    HandOffFolder     handOffs(folder);
    const auto        at = [&handOffs](const std::string& name) { return (handOffs.path() / name).string(); };

    const std::set<std::string> left   = {"osg-mesh-a1B2c3.handoff", "osg-mesh-ZZZZZZ.handoff",
                                          "osg-mesh-000000.handoff"};
    const std::set<std::string> others = {
        "osg-mesh-a1B2c3.handoff.bak", "osg-mesh-a1B2c3.handof",   "osg-mesh-a1B2c3.handoffs",
        "osg-mesh-a1B2c3.Handoff",     "osg-mesh-a1B2c3.haXXXXX",  "osg-mesh-a1B2c3.handofX",
        "osg-mesh-a1B2c3Xhandoff",     "osg-mesh-a1B2c3",          "osg-mesh-a1B2c3.0123abcd.part",
        "my-osg-mesh-a1B2c3.handoff",  ".osg-mesh-a1B2c3.handoff", "osg-meshes-a1B2c3.handoff",
        "osg-mesh-a1B2c.handoff",      "osg-mesh-a1B2c3d.handoff", "osg-mesh-a1B-c3.handoff",
        "osg-mesh-.handoff",
    };
    for(const std::string& name : left)
        OSGTest::writeText(at(name), "left by a killed program");
    for(const std::string& name : others)
        OSGTest::writeText(at(name), "another file");
    // A folder and a link named as hand-offs, and one a running import holds by its lock.
    ASSERT_TRUE(std::filesystem::create_directory(at("osg-mesh-F0lder.handoff")));
    OSGTest::writeText(folder.file("linked"), "the link's target");
    std::filesystem::create_symlink(folder.file("linked"), at("osg-mesh-L1nked.handoff"));
    OSGTest::writeText(at("osg-mesh-Held00.handoff"), "held");
    const int held = ::open(at("osg-mesh-Held00.handoff").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    {
        OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) { budget.helper = helper; });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(model.c_str())), nullptr);
        EXPECT_TRUE(log.warned("the mesh import refused it")) << ::testing::PrintToString(log.pieces());
    }
    ::close(held);

    std::set<std::string> kept = others;
    kept.insert({"osg-mesh-F0lder.handoff", "osg-mesh-L1nked.handoff", "osg-mesh-Held00.handoff"});
    EXPECT_EQ(VyrTest::namesIn(handOffs.path()), kept);
    EXPECT_EQ(VyrTest::readFile(folder.file("linked")), "the link's target");
}

// An import's hand-off is held while the import runs: another import that starts meanwhile
// (another program's, or another thread's) leaves it alone.
TEST(MeshImportProcess, AnImportKeepsTheHandOffOfAnImportThatRuns)
{
    VyrTest::TempDir  folder;
    HandOffFolder     handOffs(folder);
    const std::string running = triangleModel(folder, "running.obj"), next = triangleModel(folder, "next.obj");
    // The running import's helper tells its hand-off and waits for a word (a minute at most).
    const std::string told = folder.file("told"), go = folder.file("go");
    const std::string helper = helperScript(folder, "case \"$1\" in *running.obj)\n"
                                                    "  echo \"$2\" > '" +
                                                        told + ".part'; mv '" + told + ".part' '" + told +
                                                        "'\n"
                                                        "  i=0; while [ ! -e '" +
                                                        go +
                                                        "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done;;\n"
                                                        "esac\n"
                                                        "exit 1\n");
    MeshImportBudget  budget = SceneFileHandler::the()->getMeshImportBudget();
    budget.helper            = helper;

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    std::thread                   first([&] { MeshImportProcess::run(running, budget, UInt64(1) << 20); });
    EXPECT_TRUE(OSGTest::waitUntil([&told] { return std::filesystem::exists(told); }));
    std::string handOff = VyrTest::readFile(told);
    if(!handOff.empty() && handOff.back() == '\n')
        handOff.pop_back();
    EXPECT_EQ(NodeRecPtr(MeshImportProcess::run(next, budget, UInt64(1) << 20)), nullptr);
    EXPECT_TRUE(std::filesystem::exists(handOff)) << "'" << handOff << "' was taken for a left one";
    OSGTest::writeText(go, "");
    first.join();

    EXPECT_EQ(log.count("the mesh import refused it"), 2u) << ::testing::PrintToString(log.pieces());
    EXPECT_EQ(VyrTest::namesIn(handOffs.path()), std::set<std::string>());
}

// Imports a model through a stand-in for the helper that runs `lines` after telling its process
// id, which hangs: the import gives it up after a second and sends it SIGTERM, which a stand-in can
// outlive, in place of the program's SIGKILL, then waits the program's time for it to end. The
// stand-in's process id, once the import has returned.
pid_t giveUpAHangingHelper(VyrTest::TempDir& folder, const std::string& lines)
{
    const std::string told = folder.file("pid");
    const std::string helper =
        helperScript(folder, "echo $$ > '" + told + ".part'; mv '" + told + ".part' '" + told + "'\n" + lines);
    MeshImportBudget budget = SceneFileHandler::the()->getMeshImportBudget();
    budget.helper           = helper;
    budget.hungSeconds      = 1;
    MeshImportProcess::Ending ending;
    ending.signal = SIGTERM;

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    EXPECT_EQ(NodeRecPtr(MeshImportProcess::run(triangleModel(folder), budget, UInt64(1) << 20, ending)), nullptr);
    EXPECT_TRUE(log.warned("the mesh import helper hangs")) << ::testing::PrintToString(log.pieces());
    return static_cast<pid_t>(std::atoi(VyrTest::readFile(told).c_str()));
}

// A helper that the signal ending it cannot end at once (a thread of it waits in a file system
// that never answers) does not hold the program: the import is given up as hung 5 s after the
// kill (as the README says), and the helper is reaped once it does end. The stand-in here outlives
// the signal for 20 s, or until the test ends it.
TEST(MeshImportProcess, AHelperThatCannotEndIsLeftBehindAndReapedOnceItEnds)
{
    const MeshImportProcess::Ending programs;
    EXPECT_EQ(programs.signal, SIGKILL);
    EXPECT_EQ(programs.seconds, 5.0);

    VyrTest::TempDir folder;
    HandOffFolder    handOffs(folder);
    const pid_t      pid = giveUpAHangingHelper(folder, "trap '' TERM\nexec sleep 20\n");
    ASSERT_GT(pid, 0);
    const std::string stat  = "/proc/" + std::to_string(pid) + "/stat";
    const char        state = VyrTest::processState(stat);
    EXPECT_TRUE(state != 0 && state != 'Z') << "the import waited for the helper to end (state " << state << ")";
    EXPECT_EQ(VyrTest::namesIn(handOffs.path()), std::set<std::string>());

    // Once it ends, the program reaps it: no zombie stays.
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(OSGTest::waitUntil([&stat] { return VyrTest::processState(stat) == 0; }))
        << "the helper stays a zombie (state " << VyrTest::processState(stat) << ")";
}

// A helper given up is given time to end before the import goes on without it: one that ends
// soon after the signal is reaped before the import returns, and leaves nothing behind.
TEST(MeshImportProcess, AHelperGivenUpIsWaitedForWhileItEnds)
{
    VyrTest::TempDir folder;
    HandOffFolder    handOffs(folder);
    // Ends 0.3 s after the signal: the shell runs its trap once the signal breaks off its wait.
    const pid_t pid = giveUpAHangingHelper(folder, "trap 'kill $child; sleep 0.3; exit 0' TERM\n"
                                                   "sleep 20 & child=$!\nwait\n");
    ASSERT_GT(pid, 0);
    const char state = VyrTest::processState("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_EQ(state, 0) << "the import went on before the helper ended (state " << state << ")";
    EXPECT_EQ(VyrTest::namesIn(handOffs.path()), std::set<std::string>());
}

// The helper's log is this program's: its warnings arrive as warnings, each once, however
// long, printable whatever a model made of the helper; a flood of them is cut short with a
// count.
TEST(MeshImportProcess, TheHelpersLogIsPassedOnAndBounded)
{
    VyrTest::TempDir  folder;
    const std::string model = triangleModel(folder);
    // Records as the helper writes them on descriptor 3: four bytes of length, the piece.
    const std::string helper = helperScript(
        folder, "i=0\n"
                "while [ $i -lt 150 ]; do printf '\\035\\000\\000\\000WARNING: told by \\033[31mhelper\\n' >&3; "
                "i=$((i + 1)); done\n"
                "exit 1\n");
    OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) { budget.helper = helper; });
    OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
    EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(model.c_str())), nullptr);
    EXPECT_EQ(log.count("WARNING: told by \\x1b[31mhelper\n"), 100u);
    EXPECT_TRUE(log.warned("50 more messages of the import of '" + model + "' are left out"));
    EXPECT_FALSE(log.warned("refused")) << "the helper told why";
}

// A header that claims more vertices than any machine holds (as one of the import library's own
// test models does, in 309 bytes) is stopped at the memory a file of its size gives, a fraction
// of the machine.
TEST(MeshImportProcess, AHeaderClaimingTooMuchIsStoppedAtTheRoomOfItsFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized helper has the most memory whatever its files, and reports the claim itself";
#endif
    VyrTest::TempDir  folder;
    const std::string model = folder.file("claiming.off");
    std::string       text  = "OFF\n353535235358 6 0\n";
    for(const char* corner : {"-0.5 -0.5 0.5", "0.5 -0.5 0.5", "-0.5 0.5 0.5", "0.5 0.5 0.5", "-0.5 0.5 -0.5",
                              "0.5 0.5 -0.5", "-0.5 -0.5 -0.5", "0.5 -0.5 -0.5"})
        text += corner + std::string("\n");
    text += "4 0 1 3 2\n4 2 3 5 4\n4 4 5 7 6\n4 6 7 1 0\n4 1 7 5 3\n4 6 0 2 4\n";
    OSGTest::writeText(model, text);
    const MeshImportBudget budget;
    const UInt64           room = budget.getMemoryBytes(text.size());
    ASSERT_LT(room, budget.memoryBytes);

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    EXPECT_EQ(NodeRecPtr(MeshImportProcess::run(model, budget, UInt64(1) << 20)), nullptr);
    // In use, or reserved past four times that: either way the memory of its files is told.
    EXPECT_TRUE(log.warned("the mesh import's memory budget (" + RegularFile::formatSize(room)))
        << ::testing::PrintToString(log.pieces());
    EXPECT_TRUE(log.warned("for its " + std::to_string(text.size()) + " bytes of files"));
    EXPECT_TRUE(log.warned("OSG_MESH_IMPORT_MIB sets it"));
}

// A file counts the bytes it holds, not its length: a sparse file's holes read as zeros and take
// no disk, and give the import neither memory nor time. A small model that names a material file
// of 512 MiB of holes is stopped at the room of its own bytes (given the length, the room was the
// most, and the import held the file's zeros), and a model of 64 MiB, all hole but its first
// lines, has the time of those lines.
TEST(MeshImportProcess, SparseFilesCountTheBytesTheyHold)
{
    VyrTest::TempDir  folder;
    const std::string obj   = "mtllib holes.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
    const std::string model = folder.file("small.obj");
    OSGTest::writeText(model, obj);
    OSGTest::writeText(folder.file("holes.mtl"), "");
    std::filesystem::resize_file(folder.file("holes.mtl"), UInt64(512) << 20);
    const std::string sparseModel = folder.file("sparse.obj");
    OSGTest::writeText(sparseModel, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::filesystem::resize_file(sparseModel, UInt64(64) << 20);
    {
        SCOPED_TRACE("a material file of holes");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        std::printf("skipped: a sanitized helper has the most memory whatever its files\n");
#else
        OSGTest::ScopedMeshImportBudget budget([](MeshImportBudget& b) {
            b             = MeshImportBudget();
            b.memoryBytes = UInt64(1) << 30;
        });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(model.c_str())), nullptr);
        // In use, or reserved past four times that: either way the room of its own bytes.
        EXPECT_TRUE(log.warned("the mesh import's memory budget (144.0 MiB")) << ::testing::PrintToString(log.pieces());
        EXPECT_TRUE(log.warned("for its " + std::to_string(obj.size()) + " bytes of files"));
#endif
    }
    {
        SCOPED_TRACE("a model of holes");
        const std::string               helper = helperScript(folder, "kill -XCPU $$\n");
        OSGTest::ScopedMeshImportBudget budget([&](MeshImportBudget& b) { b.helper = helper; });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(sparseModel.c_str())), nullptr);
        EXPECT_TRUE(log.warned("takes longer than the mesh import's time budget (" +
                               std::to_string(MeshImportBudget::DefaultSeconds) + " s of processor time for its "))
            << ::testing::PrintToString(log.pieces());
    }
}

// The import library holds some 34 KiB for each material a material file defines, however few
// bytes define it: a model of many materials gets room for each (here 8,000 of some 30 bytes each:
// some 300 MiB at its peak, where its files' bytes give 204 MiB). A model that only names as many
// materials it does not define (the import library makes each all the same) gets no more room than
// its bytes give, and is stopped there.
TEST(MeshImportProcess, AModelOfManyMaterialsHasRoomForEach)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized helper has the most memory whatever its files";
#endif
    VyrTest::TempDir folder;
    const int        materials = 8000;
    std::string      defined, named = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for(int i = 0; i < materials; ++i)
    {
        defined += "newmtl m" + std::to_string(i) + "\nKd 0.5 0.5 0.5\n";
        named += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
    }
    OSGTest::writeText(folder.file("many.mtl"), defined);
    const std::string many = folder.file("many.obj"), missing = folder.file("missing.obj");
    OSGTest::writeText(many, "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m0\nf 1 2 3\n");
    OSGTest::writeText(missing, named);
    OSGTest::ScopedMeshImportBudget budget([](MeshImportBudget& b) {
        b             = MeshImportBudget();
        b.memoryBytes = UInt64(4) << 30;
    });
    {
        SCOPED_TRACE("materials defined");
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_NE(NodeRecPtr(SceneFileHandler::the()->read(many.c_str())), nullptr)
            << ::testing::PrintToString(log.pieces());
    }
    {
        SCOPED_TRACE("materials named, not defined");
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(missing.c_str())), nullptr);
        EXPECT_TRUE(log.warned("its import needs more memory than the mesh import's memory budget ("))
            << ::testing::PrintToString(log.pieces());
    }
}

} // namespace
