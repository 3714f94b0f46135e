// Scene files that are well-formed but hostile: each, in both native formats, is either
// refused with its message where it is read, or read, sized, drawn and picked in time
// that grows with the file's size only. Model files whose import would grow far beyond
// their size are refused before the import, or by the import's budget.
#include "GLTestSupport.h"
#include "HostileFiles.h"
#include "MeshFileText.h"
#include "SceneFileBoundScenes.h"
#include "SceneFileBudgetScenes.h"
#include "SceneFileHostileScenes.h"
#include "SceneFileUse.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"
#include "TempDir.h"

#include "OSGImage.h"
#include "OSGIntersectAction.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleTexturedMaterial.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <unistd.h>

using namespace OSG;
using namespace OSGTest;

namespace
{

struct HostileCase
{
    const char*                 name;
    std::function<NodeRecPtr()> scene;
    // Refused: the message the reader gives. Read: what the drawn frame must show in its
    // centre (not checked when negative: OpenGL draws NaN corners as it likes), and
    // whether a pick through the centre hits.
    const char* refusal;
    Color3f     centre;
    bool        hit;
    // A warning the frame or the pick must give (read scenes only).
    const char* warning;
};

class HostileScene : public RenderFixture
{
  protected:
    // The scenes are drawn as the fuzzer draws them, within its budget of render targets.
    void SetUp() override
    {
        RenderFixture::SetUp();
        action->getFrameBudget().setMinTargetBytes(OSGFuzz::SceneUseTargetBytes);
    }

    std::string write(Node* scene, const std::string& name)
    {
        const std::string path = folder.file(name);
        EXPECT_TRUE(SceneFileHandler::the()->write(scene, path.c_str())) << path;
        return path;
    }

    // Writes each seed in both native formats, checks it fits the fuzzer's inputs
    // (scripts/fuzz.sh: -max_len=65536), reads it back under the root and hands it to
    // `drawn` with the warnings logged since the read began, then takes it out again.
    void forEachSeedFile(const std::vector<NodeRecPtr>& seeds, const std::string& stem,
                         const std::function<void(SceneGraphLogCapture&)>& drawn)
    {
        commitChanges();
        std::size_t index = 0;
        for(const NodeRecPtr& scene : seeds)
        {
            for(const char* suffix : {".osb", ".osg"})
            {
                SCOPED_TRACE("seed " + std::to_string(index) + suffix);
                const std::string path = write(scene, stem + suffix);
                EXPECT_LE(std::filesystem::file_size(path), 65536u);
                SceneGraphLogCapture log(LOG_WARNING);
                NodeRecPtr           read = SceneFileHandler::the()->read(path.c_str());
                ASSERT_NE(read, nullptr);
                root->addChild(read);
                drawn(log);
                root->subChild(read);
                commitChanges();
            }
            ++index;
        }
    }

    void expectWithinTheFrameBudget()
    {
        for(UInt32 kind = 0; kind < FrameBudget::KindCount; ++kind)
        {
            const auto k = static_cast<FrameBudget::Kind>(kind);
            EXPECT_LE(action->getFrameBudget().getSpent(k), action->getFrameBudget().getFrameLimit(k));
        }
    }

    VyrTest::TempDir folder;
};

const HostileCase hostileCases[] = {
    {"pixels short of the size",
     [] { return NodeRecPtr(OSGFuzz::forgedImageScene(4096, 4096)); },
     "does not match its pixels: the pixel data holds 4 bytes where a 4096 x 4096",
     {},
     false,
     nullptr},
    {"two billion mipmap levels",
     [] { return NodeRecPtr(OSGFuzz::forgedImageScene(1, 1, 2000000000)); },
     "2000000000 mipmap levels are more than a 1 x 1 x 1 image has",
     {},
     false,
     nullptr},
    {"visits doubling over 40 levels", [] { return NodeRecPtr(OSGFuzz::doublingVisitScene(40)); }, nullptr,
     Color3f(0.f, 1.f, 0.f), true, "times in one traversal; the further visits are not entered"},
    // Each material answers once, whatever the number of paths to it: nothing to tell.
    {"material passes doubling over 40 levels", [] { return NodeRecPtr(OSGFuzz::doublingMaterialScene(40)); }, nullptr,
     Color3f(0.f, 1.f, 0.f), true, nullptr},
    {"a NaN corner under the pick ray",
     [] { return NodeRecPtr(OSGFuzz::quadScene(GL_QUADS, Pnt3f(std::numeric_limits<float>::quiet_NaN(), -1.f, 0.f))); },
     nullptr, Color3f(-1.f, 0.f, 0.f), false, "has non-finite positions; their triangles are not picked"},
    {"primitive type 200", [] { return NodeRecPtr(OSGFuzz::quadScene(200, Pnt3f(-1.f, -1.f, 0.f))); }, nullptr,
     Color3f(0.2f, 0.2f, 0.2f), false, "primitive run of the unknown type 200; it is not drawn"},
    {"a float for a vec4 uniform", [] { return NodeRecPtr(OSGFuzz::wrongUniformScene()); }, nullptr,
     Color3f(-1.f, 0.f, 0.f), true, "the uniform \"color\" of SimpleSHLChunk 'wrong uniform' is a vec4, not a real"},
    {"huge names on an unknown primitive type", [] { return NodeRecPtr(OSGFuzz::hugeNameScene(1 << 20)); }, nullptr,
     Color3f(0.2f, 0.2f, 0.2f), false, "primitive run of the unknown type 200; it is not drawn"},
    // Work that only the bounds keep linear in the file's size.
    {"a stage's loop count at its largest", [] { return NodeRecPtr(OSGFuzz::stageLoopScene(VYR_SHADER_DIR)); }, nullptr,
     Color3f(-1.f, 0.f, 0.f), true, "the field \"maxIterations\" is 2147483647"},
    {"thousands of post-processing passes", [] { return NodeRecPtr(OSGFuzz::manyPassesScene(3000)); }, nullptr,
     Color3f(0.f, 1.f, 0.f), true, "the field \"VertexShaders\" is 3000 entries"},
    {"stages nested a thousand deep", [] { return NodeRecPtr(OSGFuzz::deepStagesScene(1000)); }, nullptr,
     Color3f(-1.f, 0.f, 0.f), true, "stages; it (and every stage nested as deep) is traversed as a plain group"},
    {"lights nested in a chain sharing a shadow-map engine",
     [] { return NodeRecPtr(OSGFuzz::nestedShadowLightsScene(40)); }, nullptr, Color3f(0.f, 1.f, 0.f), true,
     "is not run inside another light engine's traversal"},
    {"a million nodes without a core", [] { return NodeRecPtr(OSGFuzz::corelessNodesScene(1000000)); }, nullptr,
     Color3f(0.f, 1.f, 0.f), true, "has no core; it is skipped"},
};

TEST_F(HostileScene, IsRefusedWithItsMessageOrDrawnAndPickedInBoundedTime)
{
    for(const HostileCase& c : hostileCases)
    {
        NodeRecPtr scene = c.scene();
        commitChanges();
        for(const char* suffix : {".osb", ".osg"})
        {
            SCOPED_TRACE(std::string(c.name) + suffix);
            const std::string path = write(scene, std::string("scene") + suffix);

            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            NodeRecPtr                    read = SceneFileHandler::the()->read(path.c_str());
            if(c.refusal != nullptr)
            {
                EXPECT_EQ(read, nullptr);
                EXPECT_TRUE(log.warned(c.refusal)) << (log.pieces().empty() ? "" : log.pieces().front());
                continue;
            }
            ASSERT_NE(read, nullptr) << (log.pieces().empty() ? "" : log.pieces().front());
            root->addChild(read);
            render();
            if(c.centre[0] >= 0.f)
            {
                EXPECT_TRUE(pixelIs(Size / 2, Size / 2, int(c.centre[0] * 255), int(c.centre[1] * 255),
                                    int(c.centre[2] * 255)));
            }

            IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.1f, 0.1f, 5.f), Vec3f(0.f, 0.f, -1.f)));
            pick->apply(read);
            EXPECT_EQ(pick->didHit(), c.hit);
            if(c.hit)
            {
                EXPECT_NEAR(pick->getHitT(), 5.f, 1e-4f);
            }
            if(c.warning != nullptr)
            {
                EXPECT_TRUE(log.warned(c.warning));
                EXPECT_LE(log.count(c.warning), 2u) << "told once by the frame and once by the pick, not per visit";
            }
            for(const std::string& piece : log.pieces())
                EXPECT_LT(piece.size(), 1000u) << "names are cut in the log";
            // One line per container and kind per traversal, and a summary of the rest: however
            // many faults the scene holds, the frame and the pick log a few lines.
            EXPECT_LT(log.pieces().size(), 12u) << (log.pieces().empty() ? "" : log.pieces().back());
            // A view left open over the scene logs nothing more.
            const std::size_t told = log.pieces().size();
            render();
            pick->apply(read);
            EXPECT_EQ(log.pieces().size(), told) << (log.pieces().size() > told ? log.pieces()[told] : "");
            root->subChild(read);
            commitChanges();
        }
    }
}

// A sanitizer reserves more address space than any budget: a sanitized helper is watched for
// the memory it uses only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool HelperLimitsItsAddressSpace = false;
#else
const bool HelperLimitsItsAddressSpace = true;
#endif

const UInt64 HugeBufferBytes = 3900000000ull;

struct HostileMeshCase
{
    const char*                            name;
    const char*                            file;
    std::function<std::string()>           text;
    std::function<void(MeshImportBudget&)> budget;
    // Refused: the reason. Read: null, and the triangle is drawn and picked.
    const char* refusal;
};

const char* const TooManyNodes = "its nodes become more than 100000 once a node listed more than once is copied";
const char* const TooManyForTheMemory =
    "once a node listed more than once is copied for each listing (as many as the mesh import's memory budget holds";

// A grid of side x side quads as an OBJ (about 24 bytes a triangle in the file).
std::string gridObj(int side)
{
    std::string text;
    for(int i = 0; i <= side; ++i)
        for(int j = 0; j <= side; ++j)
            text += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
    for(int i = 0; i < side; ++i)
        for(int j = 0; j < side; ++j)
        {
            const int corner = i * (side + 1) + j + 1;
            text += "f " + std::to_string(corner) + " " + std::to_string(corner + side + 1) + " " +
                    std::to_string(corner + side + 2) + " " + std::to_string(corner + 1) + "\n";
        }
    return text;
}

const HostileMeshCase hostileMeshCases[] = {
    {"glTF nodes each listing the next twice over 40 levels", "doubling.gltf", [] { return OSGTest::doublingGltf(40); },
     nullptr, TooManyForTheMemory},
    {"COLLADA nodes each instancing the next twice over 40 levels", "doubling.dae",
     [] { return OSGTest::nestedCollada(40, true, 2); }, nullptr, TooManyForTheMemory},
    {"a node listing one child 100,001 times", "children.gltf", [] { return OSGTest::listingGltf(100001, true); },
     [](MeshImportBudget& budget) { budget.maxNodes = 100000; }, TooManyNodes},
    {"a scene listing one node 120,000 times", "scene.gltf", [] { return OSGTest::listingGltf(120000, false); },
     [](MeshImportBudget& budget) { budget.maxNodes = 100000; }, TooManyNodes},
    {"a buffer file of 3.9 GB", "buffer.gltf", [] { return OSGTest::bufferFileGltf("huge.bin", HugeBufferBytes); },
     [](MeshImportBudget& budget) { budget.memoryBytes = UInt64(2) << 30; },
     "huge.bin' is too large (3.6 GiB; files of its kind may have 2.0 GiB)"},
    // It only reserves the room: the library refuses the array too short for its claim.
    {"an array claiming 600 million values", "claiming.dae", [] { return OSGTest::claimingCollada(600000000); },
     nullptr, "claiming.dae"},
    {"an array claiming 600 million values, past the address space", "claiming.dae",
     [] { return OSGTest::claimingCollada(600000000); },
     [](MeshImportBudget& budget) { budget.memoryBytes = budget.memoryFloorBytes = UInt64(256) << 20; },
     "its import reserves more address space than the mesh import allows: 4 times the mesh import's memory budget "
     "(256.0 MiB"},
    // Half a million triangles take some hundred MiB to import.
    {"a model that uses more memory than the budget", "grid.obj", [] { return gridObj(500); },
     [](MeshImportBudget& budget) { budget.memoryBytes = UInt64(96) << 20; },
     "its import needs more memory than the mesh import's memory budget (96.0 MiB of memory in use"},
    {"a polygon of 20,000 corners in a second", "polygon.obj", [] { return OSGTest::polygonObj(20000); },
     [](MeshImportBudget& budget) {
         budget.seconds       = 1;
         budget.secondsPerMiB = 0;
     },
     "takes longer than the mesh import's time budget (1 s of processor time"},
    // Within the budget: 2^11 - 1 nodes, each drawing the triangle.
    {"glTF nodes each listing the next twice over 10 levels", "doubling10.gltf",
     [] { return OSGTest::doublingGltf(10); }, nullptr, nullptr},
};

TEST_F(HostileScene, MeshFilesBeyondTheImportsBudgetAreRefusedWithTheirReason)
{
    ASSERT_TRUE(VyrTest::makeHostileFile(folder.file("huge.bin"), VyrTest::HostileFileKind::OverSize, HugeBufferBytes));
    for(const HostileMeshCase& c : hostileMeshCases)
    {
        SCOPED_TRACE(c.name);
        if(!HelperLimitsItsAddressSpace && std::strstr(c.name, "address space") != nullptr)
            continue;
        const std::string path = folder.file(c.file);
        std::ofstream(path, std::ios::binary) << c.text();
        OSGTest::ScopedMeshImportBudget budget([&c](MeshImportBudget& b) {
            if(c.budget)
                c.budget(b);
        });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        NodeRecPtr                      read = SceneFileHandler::the()->read(path.c_str());
        if(c.refusal != nullptr)
        {
            EXPECT_EQ(read, nullptr);
            EXPECT_TRUE(log.warned(c.refusal)) << ::testing::PrintToString(log.pieces());
            EXPECT_TRUE(log.warned(c.file));
            continue;
        }
        ASSERT_NE(read, nullptr) << ::testing::PrintToString(log.pieces());
        root->addChild(read);
        render();
        // The triangle (0, 0), (1, 0), (0, 1) covers a quarter of a unit right and up of the centre.
        EXPECT_FALSE(pixelIs(Size / 2 + Size / 16, Size / 2 + Size / 16, 51, 51, 51, 2));
        IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.25f, 0.25f, 5.f), Vec3f(0.f, 0.f, -1.f)));
        pick->apply(read);
        EXPECT_TRUE(pick->didHit());
        root->subChild(read);
        commitChanges();
    }
}

TEST_F(HostileScene, HugeNamesAreCutInTheLog)
{
    const std::string path = folder.file("huge.osg");
    std::ofstream(path) << OSGFuzz::longTypeNameText(16 << 20);

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    NodeRecPtr                    read = SceneFileHandler::the()->read(path.c_str());
    EXPECT_EQ(read, nullptr);
    ASSERT_TRUE(log.warned("is unknown to this program"));
    for(const std::string& piece : log.pieces())
        EXPECT_LT(piece.size(), 1000u);
}

// Fields edited one by one (as editors do through reflection) that leave the pixels short
// of the size: told when committed, and neither uploaded nor read back past the pixels.
TEST_F(HostileScene, AnImageEditedPastItsPixelsIsNeitherUploadedNorReadBack)
{
    NodeRecPtr quad  = OSGFuzz::forgedImageScene(1, 1);
    auto*      geo   = static_cast<Geometry*>(quad->getCore());
    Image*     image = static_cast<SimpleTexturedMaterial*>(geo->getMaterial())->getImage();
    root->addChild(quad);
    render();

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    image->editSFWidth()->setValue(4096);
    image->editSFHeight()->setValue(4096);
    render();
    EXPECT_TRUE(log.warned("the pixel data holds 4 bytes where a 4096 x 4096"));
    EXPECT_TRUE(log.warned("is not uploaded"));

    EXPECT_FALSE(image->set(Image::OSG_RGBA_PF, 4, 4, 1, 4)) << "a 4 x 4 image has 3 levels";
    EXPECT_TRUE(image->set(Image::OSG_RGBA_PF, 4, 4, 1, 3));
    EXPECT_TRUE(image->checkPixels());
}

// The seeds of each kind of bounded work (and the scenes with the stage library's cores) fit
// the fuzzer's inputs, and are read and drawn.
TEST_F(HostileScene, TheFuzzSeedsOfBoundedWorkFitTheFuzzersInputsAndAreDrawn)
{
    std::vector<NodeRecPtr> seeds = OSGFuzz::makeBoundHostileScenes();
    for(const NodeRecPtr& scene : OSGFuzz::makeStageLibrarySeedScenes())
        seeds.push_back(scene);
    forEachSeedFile(seeds, "seed", [this](SceneGraphLogCapture&) { render(); });
}

// The seeds of work only the frame budget bounds fit the fuzzer's inputs, are read and drawn
// within the budget, and a view left open over them logs nothing once their programs are built.
TEST_F(HostileScene, TheFuzzSeedsOfTheFrameBudgetFitTheFuzzersInputsAndAreDrawn)
{
    forEachSeedFile(OSGFuzz::makeFrameBudgetSeedScenes(), "budget", [this](SceneGraphLogCapture& log) {
        render();
        expectWithinTheFrameBudget();
        // Programs past the first frame's builds are built in the frames after it; then a
        // view left open logs nothing more.
        for(int frame = 0; frame < 8 && action->getFrameBudget().getSpent(FrameBudget::Programs) > 0; ++frame)
            render();
        EXPECT_EQ(action->getFrameBudget().getSpent(FrameBudget::Programs), 0u);
        const std::size_t told = log.pieces().size();
        render();
        EXPECT_EQ(log.pieces().size(), told) << (log.pieces().size() > told ? log.pieces()[told] : "");
        expectWithinTheFrameBudget();
    });
}

} // namespace
