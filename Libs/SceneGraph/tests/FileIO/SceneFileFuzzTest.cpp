// Runs the scene-file fuzz target over seed files written by the writers and a fixed
// number of deterministic mutations of them, bounded to a few seconds; the same for the
// mesh inputs of the fuzzing, the mesh import helper's hand-offs and the meshes whose normals
// are made. A crash fails the test run; every input must leave no container alive.
#include "OSGFileIOTestCore.h"
#include "OSGKindsTestContainer.h"
#include "OSGSceneFileHandler.h"
#include "OSGThread.h"

#include "MeshNormalsFuzz.h"
#include "SceneFileFuzzSeeds.h"
#include "SceneFileHandOffs.h"
#include "SceneFileHostileFiles.h"
#include "SceneFileHostileScenes.h"
#include "SceneFileTestUtil.h"
#include "SceneFileUse.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace OSG;

namespace
{

// xorshift64*: the same sequence on every machine.
class Mutator
{
  public:
    explicit Mutator(UInt64 seed) : _state(seed) {}

    UInt32 next()
    {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return static_cast<UInt32>((_state * 0x2545F4914F6CDD1DULL) >> 32);
    }
    UInt32 below(UInt32 n) { return n == 0 ? 0 : next() % n; }

    std::vector<UInt8> mutate(std::vector<UInt8> data, const std::vector<UInt8>& other)
    {
        static const UInt32 interesting[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
        for(UInt32 steps = 1 + below(4); steps > 0; --steps)
        {
            SizeT size = data.size();
            SizeT at   = below(static_cast<UInt32>(size + 1));
            switch(below(8))
            {
            case 0:
                if(size > 0)
                    data[at % size] ^= static_cast<UInt8>(1u << below(8));
                break;
            case 1:
                if(size > 0)
                    data[at % size] = static_cast<UInt8>(interesting[below(10)]);
                break;
            case 2:
                for(UInt32 i = 0, v = interesting[below(10)]; i < 4 && at + i < size; ++i)
                    data[at + i] = static_cast<UInt8>(v >> (8 * i));
                break;
            case 3:
                data.erase(data.begin() + at, data.begin() + std::min(size, at + 1 + below(16)));
                break;
            case 4:
                for(UInt32 n = 1 + below(8); n > 0; --n)
                    data.insert(data.begin() + at, static_cast<UInt8>(next()));
                break;
            case 5:
                if(size > 0)
                {
                    SizeT from = below(static_cast<UInt32>(size)), len = std::min<SizeT>(size - from, 1 + below(32));
                    std::vector<UInt8> chunk(data.begin() + from, data.begin() + from + len);
                    data.insert(data.begin() + at, chunk.begin(), chunk.end());
                }
                break;
            case 6:
                data.resize(at);
                break;
            default:
                if(!other.empty())
                {
                    SizeT from = below(static_cast<UInt32>(other.size()));
                    data.resize(at);
                    data.insert(data.end(), other.begin() + from, other.end());
                }
                break;
            }
        }
        return data;
    }

  private:
    UInt64 _state;
};

NodeTransitPtr testTypeScene()
{
    NodeRecPtr               root  = Node::create();
    FileIOTestCoreRecPtr     core  = FileIOTestCore::create();
    KindsTestContainerRecPtr kinds = KindsTestContainer::create();
    kinds->editMFNames()->push_back("a \"b\"");
    kinds->setSingle(KindsTestContainerRecPtr(KindsTestContainer::create()));
    core->setPayload(kinds);
    core->pushToShared(kinds);
    core->setBeacon(root);
    for(UInt32 i = 0; i < 5; ++i)
    {
        core->editMFPositions()->push_back(Pnt3f(static_cast<Real32>(i), 1, 2));
        core->editMFIndices()->push_back(i);
    }
    root->setCore(core);
    return NodeTransitPtr(root.get());
}

// Reads each seed with `read` and uses its scene, then deterministic mutations of the seeds
// (`mutatorSeed` starts them): the first hundred on any machine and build (a sanitizer's is
// many times slower), more while the time lasts. No mutation may leave a container alive.
void useSeedsAndMutations(const std::vector<std::vector<UInt8>>& seeds, UInt64 mutatorSeed,
                          NodeTransitPtr (*read)(const std::uint8_t* data, std::size_t size))
{
    OSGFuzz::prepareSceneUse();
    for(const std::vector<UInt8>& seed : seeds)
        OSGFuzz::useScene(NodeRecPtr(read(seed.data(), seed.size())));
    commitChangesAndClear();
    const UInt32 baseline = OSGTest::liveContainers();
    const auto   deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    Mutator      mutator(mutatorSeed);
    UInt32       runs = 0;
    while(runs < 4000 && (runs <= 100 || std::chrono::steady_clock::now() < deadline))
    {
        const SizeT        s     = mutator.below(static_cast<UInt32>(seeds.size()));
        std::vector<UInt8> input = mutator.mutate(seeds[s], seeds[mutator.below(static_cast<UInt32>(seeds.size()))]);
        OSGFuzz::useScene(NodeRecPtr(read(input.data(), input.size())));
        commitChangesAndClear();
        ++runs;
        ASSERT_EQ(OSGTest::liveContainers(), baseline) << "input " << runs << " from seed " << s;
    }
}

TEST(SceneFileFuzz, SeedsAndDeterministicMutationsAreSurvived)
{
    VyrTest::TempDir                folder;
    std::vector<std::vector<UInt8>> seeds;
    std::vector<NodeRecPtr>         scenes = OSGFuzz::makeSeedScenes();
    scenes.push_back(NodeRecPtr(testTypeScene()));
    for(const NodeRecPtr& hostile : OSGFuzz::makeHostileScenes())
        scenes.push_back(hostile);
    for(SizeT i = 0; i < scenes.size(); ++i)
    {
        for(const char* suffix : {".osb", ".osg"})
        {
            std::string path = folder.file("seed" + std::to_string(i) + suffix);
            ASSERT_TRUE(SceneFileHandler::the()->write(scenes[i], path.c_str()));
            seeds.push_back(OSGTest::readBytes(path));
        }
    }
    scenes.clear();
    const std::string longName = OSGFuzz::longTypeNameText(30000);
    seeds.emplace_back(longName.begin(), longName.end());

    OSGTest::SceneGraphLogCapture quiet(LOG_LOG);
    // The window the scenes are drawn on, and the shared materials the first frames make,
    // stay for the whole program.
    OSGFuzz::prepareSceneUse();
    for(const std::vector<UInt8>& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    const UInt32 baseline = OSGTest::liveContainers();
    const auto   deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    Mutator      mutator(0x5EEDF00DULL);
    UInt32       runs = 0;
    for(const std::vector<UInt8>& seed : seeds)
    {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ASSERT_EQ(OSGTest::liveContainers(), baseline);
    }
    // The first thousand mutations on any machine and build (a sanitizer's is many times
    // slower), more while the time lasts.
    for(UInt32 round = 0; round < 4000 && (runs <= 1000 || std::chrono::steady_clock::now() < deadline); ++round)
    {
        for(SizeT s = 0; s < seeds.size(); ++s)
        {
            std::vector<UInt8> input =
                mutator.mutate(seeds[s], seeds[mutator.below(static_cast<UInt32>(seeds.size()))]);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
            ASSERT_EQ(OSGTest::liveContainers(), baseline) << "input " << runs << " from seed " << s;
        }
    }
}

// The mesh seeds name every hostile kind of file a model can refer to, nest beyond the
// readers' limit and list nodes more often than they may become; each mutation is read as a
// model file of the fuzzing's folder, and used. As under the fuzzer, models are imported in
// this process (the helper process's limits are the hostile-file tests' concern).
TEST(SceneFileFuzz, MeshSeedsAndDeterministicMutationsAreSurvived)
{
    OSGTest::ScopedMeshImportBudget inProcess(OSGFuzz::useFuzzingMeshImportBudget);
    std::vector<std::vector<UInt8>> seeds;
    for(const auto& mesh : OSGFuzz::makeMeshSeeds())
        seeds.push_back(mesh.second);
    OSGTest::SceneGraphLogCapture quiet(LOG_LOG);
    useSeedsAndMutations(seeds, 0xD15C0ULL, OSGFuzz::readMeshInput);
}

// The hand-offs of the mesh seeds' models and of the scene made of what no model holds, with
// the inputs of earlier findings (regressions/*.handoff), then their mutations: each read as the
// calling program reads what its helper hands over, under the mesh fuzzing's budget, converted
// and used. Every seed must become nodes, or the fuzzing would start from refused inputs.
TEST(SceneFileFuzz, MeshHandOffSeedsAndDeterministicMutationsAreSurvived)
{
    OSGTest::SceneGraphLogCapture   quiet(LOG_LOG);
    std::vector<std::vector<UInt8>> seeds;
    std::set<std::string>           names;
    for(const auto& handOff : OSGFuzz::makeHandOffSeeds())
    {
        names.insert(handOff.first);
        seeds.push_back(handOff.second);
    }
    // Textured models (an image of the model's folder, and one embedded), the nesting at the
    // readers' limit, and the made scene.
    for(const char* name : {"handoff-textured-obj", "handoff-textured-gltf", "handoff-textured-file-gltf",
                            "handoff-limit-gltf", "handoff-made"})
        EXPECT_EQ(names.count(name), 1u) << name;
    for(SizeT s = 0; s < seeds.size(); ++s)
        EXPECT_NE(NodeRecPtr(OSGFuzz::readHandOffInput(seeds[s].data(), seeds[s].size())), nullptr) << "seed " << s;
    for(const auto& entry : std::filesystem::directory_iterator(SCENE_FUZZ_REGRESSIONS_DIR))
    {
        if(entry.path().extension() == ".handoff")
            seeds.push_back(OSGTest::readBytes(entry.path().string()));
    }
    useSeedsAndMutations(seeds, 0x4A4D0FFULL, OSGFuzz::readHandOffInput);
}

// The committed seeds of the normals' fuzzing, then their mutations: each read as meshes whose
// normals are made and checked (a result that breaks what must hold aborts), converted and used.
// Every seed must become nodes.
TEST(SceneFileFuzz, MeshNormalsSeedsAndDeterministicMutationsAreSurvived)
{
    OSGTest::SceneGraphLogCapture   quiet(LOG_LOG);
    std::vector<std::vector<UInt8>> seeds;
    std::set<std::string>           files; // in one order on every machine
    for(const auto& entry : std::filesystem::directory_iterator(OSGFuzz::meshNormalsSeedFolder()))
        files.insert(entry.path().string());
    for(const std::string& file : files)
        seeds.push_back(OSGTest::readBytes(file));
    ASSERT_GE(seeds.size(), 5u);
    for(SizeT s = 0; s < seeds.size(); ++s)
        EXPECT_NE(NodeRecPtr(OSGFuzz::readMeshNormalsInput(seeds[s].data(), seeds[s].size())), nullptr) << "seed " << s;
    useSeedsAndMutations(seeds, 0x4E0E4A15ULL, OSGFuzz::readMeshNormalsInput);
}

// Inputs the fuzzing once failed on (regressions/), each run right after a scene whose
// geometry is drawn with colours: a slot that a finding could not fill was left on the
// array of the geometry drawn before it.
TEST(SceneFileFuzz, EarlierFindingsAreSurvived)
{
    VyrTest::TempDir  folder;
    const std::string path = folder.file("coloured.osg");
    // The seed scene with the coloured, multi-indexed geometry.
    ASSERT_TRUE(SceneFileHandler::the()->write(OSGFuzz::makeSeedScenes()[2], path.c_str()));
    const std::vector<UInt8> coloured = OSGTest::readBytes(path);

    OSGTest::SceneGraphLogCapture quiet(LOG_LOG);
    OSGFuzz::prepareSceneUse();
    UInt32 findings = 0;
    for(const auto& entry : std::filesystem::directory_iterator(SCENE_FUZZ_REGRESSIONS_DIR))
    {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<UInt8> finding = OSGTest::readBytes(entry.path().string());
        LLVMFuzzerTestOneInput(coloured.data(), coloured.size());
        LLVMFuzzerTestOneInput(finding.data(), finding.size());
        ++findings;
    }
    EXPECT_GT(findings, 0u);
}

} // namespace
