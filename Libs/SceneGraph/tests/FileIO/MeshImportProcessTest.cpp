// A mesh import runs in the helper process under the import's budget, and a model is
// checked before: one whose nodes become more than the budget's once copied per listing is
// refused, as is one the helper cannot import within its limits. Stand-ins for the helper
// show how each way of failing is told; the budget's settings come from the environment.
#include "OSGGeometry.h"
#include "OSGSceneFileHandler.h"
#include "OSGTraverse.h"

#include "MeshFileText.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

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

// Every listing of a node is a copy of it and all it holds: the count the import makes is
// the count the check refuses at, whatever the format and whoever lists.
TEST(MeshImportProcess, ModelsWhoseNodesBecomeTooManyAreRefusedBeforeTheImport)
{
    VyrTest::TempDir folder;
    const auto       glb = [](const std::string& text) {
        const std::vector<UInt8> bytes = OSGTest::binaryGltf(text);
        return std::string(bytes.begin(), bytes.end());
    };
    struct Case
    {
        const char* file;
        std::string text;
        UInt64      maxNodes;
        UInt32      made; // the nodes the import makes; 0: refused
    } cases[] = {
        // 2^11 - 1 nodes; the import adds no root for the one node the scene lists.
        {"doubling.gltf", OSGTest::doublingGltf(10), 2047, 2047},
        {"doubling.gltf", OSGTest::doublingGltf(10), 2046, 0},
        {"doubling.glb", glb(OSGTest::doublingGltf(10)), 2046, 0},
        // The visual scene's node above 2^11 - 1 instanced library nodes, under a root of the
        // import's own.
        {"doubling.dae", OSGTest::nestedCollada(11, true, 2), 2048, 2049},
        {"doubling.dae", OSGTest::nestedCollada(11, true, 2), 2047, 0},
        {"children.gltf", OSGTest::listingGltf(3000, true), 3001, 3001},
        {"children.gltf", OSGTest::listingGltf(3000, true), 3000, 0},
        // The scene's listings under a root of the import's own.
        {"scene.gltf", OSGTest::listingGltf(3000, false), 3000, 3001},
        {"scene.gltf", OSGTest::listingGltf(3000, false), 2999, 0},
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
            EXPECT_TRUE(log.warned("its nodes become more than " + std::to_string(c.maxNodes)))
                << ::testing::PrintToString(log.pieces());
            continue;
        }
        ASSERT_NE(root, nullptr) << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(countNodes(root, false), c.made);
    }
}

struct HelperCase
{
    const char*                            what;
    std::string                            script; // the stand-in helper, after "#!/bin/sh"
    std::function<void(MeshImportBudget&)> budget;
    const char*                            reason; // null: the scene is read
};

// Stand-ins for the helper, given the arguments the helper is given ($2: the scene file to
// write). Each way the helper can end is told with the model's name.
TEST(MeshImportProcess, AHelperThatDoesNotHandOverASceneIsToldWhy)
{
    VyrTest::TempDir  folder;
    const std::string model = folder.file("triangle.obj");
    OSGTest::writeText(model, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string scene = folder.file("handed-over.osb");
    {
        NodeRecPtr read = SceneFileHandler::the()->read(model.c_str());
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(SceneFileHandler::the()->write(read, scene.c_str()));
    }
    const auto       none    = [](MeshImportBudget&) {};
    const HelperCase cases[] = {
        {"a scene handed over", "cp '" + scene + "' \"$2\"", none, nullptr},
        {"a crash", "kill -SEGV $$", none, "ended on signal 11"},
        {"an exit code of its own", "exit 7", none, "the mesh import helper ended with exit code 7"},
        {"a refusal not told", "exit 1", none, "the mesh import refused it"},
        {"the memory limit", "exit 3", none, "needs more memory than the mesh import's memory budget (2.0 GiB"},
        {"the processor time limit", "kill -XCPU $$", none,
         "takes longer than the mesh import's time budget (20 s of processor time"},
        {"the clock", "exec sleep 60", [](MeshImportBudget& budget) { budget.seconds = 1; },
         "takes longer than the mesh import's time budget (2 s on the clock"},
        {"a scene larger than the memory budget", "truncate -s 300M \"$2\"",
         [](MeshImportBudget& budget) { budget.memoryBytes = UInt64(256) << 20; },
         "its imported scene takes 300.0 MiB, more than the mesh import's memory budget (256.0 MiB"},
        {"no scene file", "exit 0", none, "the mesh import handed over no scene"},
        {"no scene in the file", "echo junk > \"$2\"", none, "the file is too short to be a binary scene file"},
        {"no helper", "", [](MeshImportBudget& budget) { budget.helper = "/no/such/OSGMeshImport"; },
         "the mesh import helper '/no/such/OSGMeshImport' is missing"},
    };
    for(const HelperCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string helper = folder.file("helper.sh");
        OSGTest::writeText(helper, "#!/bin/sh\n" + c.script + "\n");
        ASSERT_EQ(::chmod(helper.c_str(), 0700), 0);
        OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) {
            budget.helper = helper;
            c.budget(budget);
        });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        NodeRecPtr                      read = SceneFileHandler::the()->read(model.c_str());
        if(c.reason == nullptr)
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

// The helper's log is this program's: its warnings arrive as warnings, each once, however
// long; a flood of them is cut short with a count.
TEST(MeshImportProcess, TheHelpersLogIsPassedOnAndBounded)
{
    VyrTest::TempDir  folder;
    const std::string model = folder.file("triangle.obj");
    OSGTest::writeText(model, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Records as the helper writes them on descriptor 3: four bytes of length, the piece.
    const std::string helper = folder.file("helper.sh");
    OSGTest::writeText(helper, "#!/bin/sh\n"
                               "i=0\n"
                               "while [ $i -lt 150 ]; do printf '\\030\\000\\000\\000WARNING: told by helper\\n' >&3; "
                               "i=$((i + 1)); done\n"
                               "exit 1\n");
    ASSERT_EQ(::chmod(helper.c_str(), 0700), 0);
    OSGTest::ScopedMeshImportBudget standIn([&](MeshImportBudget& budget) { budget.helper = helper; });
    OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
    EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(model.c_str())), nullptr);
    EXPECT_EQ(log.count("WARNING: told by helper\n"), 100u);
    EXPECT_TRUE(log.warned("50 more messages of the import of '" + model + "' are left out"));
    EXPECT_FALSE(log.warned("refused")) << "the helper told why";
}

// Like the image decode budget, the import's budget is set from the environment, whole
// numbers above 0 only.
TEST(MeshImportBudget, TheEnvironmentSetsTheBudget)
{
    struct Case
    {
        const char* variable;
        const char* value;
        UInt64 MeshImportBudget::*field;
        UInt64                    expected;
        bool                      told;
    } cases[] = {
        {"OSG_MESH_IMPORT_MIB", "512", &MeshImportBudget::memoryBytes, UInt64(512) << 20, false},
        {"OSG_MESH_IMPORT_MIB", "0", &MeshImportBudget::memoryBytes, MeshImportBudget::DefaultMemoryBytes, true},
        {"OSG_MESH_IMPORT_MIB", "lots", &MeshImportBudget::memoryBytes, MeshImportBudget::DefaultMemoryBytes, true},
        {"OSG_MESH_NODE_LIMIT", "250000", &MeshImportBudget::maxNodes, 250000, false},
        {"OSG_MESH_NODE_LIMIT", "-1", &MeshImportBudget::maxNodes, MeshImportBudget::DefaultMaxNodes, true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value, 1);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        const MeshImportBudget        budget = MeshImportBudget::fromEnvironment();
        ::unsetenv(c.variable);
        EXPECT_EQ(budget.*c.field, c.expected);
        EXPECT_EQ(log.warned(c.variable), c.told);
    }
    ::setenv("OSG_MESH_IMPORT_SECONDS", "90", 1);
    EXPECT_EQ(MeshImportBudget::fromEnvironment().seconds, 90u);
    ::unsetenv("OSG_MESH_IMPORT_SECONDS");
    const MeshImportBudget defaults = MeshImportBudget::fromEnvironment();
    EXPECT_EQ(defaults.seconds, MeshImportBudget::DefaultSeconds);
    EXPECT_FALSE(defaults.inProcess);
}

} // namespace
