// The render manager: built-in render modes by name, traversal masks handed out lowest free bit
// first and taken back when a pipeline goes, and the refusals (unknown mode, no pipeline made, no
// mask left).

#include "PipelineTestKernel.h"

#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "RenderManager.h"
#include "RenderPipeline.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A pipeline that counts the live instances of its kind.
class CountedPipeline : public RenderPipeline
{
public:
    CountedPipeline(IKernel* kernel, OSG::NodeRecPtr scene)
        : RenderPipeline(kernel, scene, nullptr, nullptr, "CountedPipeline")
    {
        ++live;
    }
    ~CountedPipeline() override { --live; }
    void setRenderTarget(OSG::FrameBufferObject*) override {}
    OSG::FrameBufferObjectRecPtr getRenderTarget() override { return nullptr; }
    void handlePipelineEvent(Event*) override {}

    static int live;
};
int CountedPipeline::live = 0;

// The raw pointer returned here passes ownership to the caller. Camera and background stay unnamed
// because the tests of this kind look only at its name, mask and lifetime.
IRenderPipeline* createCounted(IKernel* kernel, OSG::NodeRecPtr scene, OSG::CameraRecPtr, OSG::BackgroundRecPtr)
{
    return new CountedPipeline(kernel, scene);
}

IRenderPipeline* createNothing(IKernel*, OSG::NodeRecPtr, OSG::CameraRecPtr, OSG::BackgroundRecPtr)
{
    return nullptr;
}

class RenderManagerTest : public ::testing::Test
{
protected:
    // The raw pointer is wrapped at once, so a pipeline made inside an expression and not stored
    // dies at the end of that statement and gives its mask back there. Several tests below rely on
    // this.
    std::unique_ptr<IRenderPipeline> create(const std::string& mode)
    {
        return std::unique_ptr<IRenderPipeline>(manager.createRenderPipeline(mode, &kernel, scene, nullptr, nullptr));
    }

    PipelineTestKernel kernel;
    // Pipelines held in a test's local variables are destroyed before the fixture's members, so a
    // mask given back at the end of a test still finds its manager alive.
    RenderManager manager;
    OSG::NodeRecPtr scene = OSGTest::makeNamedGroup("scene");
};

// The built-in modes and the names of their pipelines, in byte order of the modes.
const std::vector<std::pair<std::string, std::string>> builtInModes = {{"COLOR_MAPPING", "RenderPipelineColorMapping"},
                                                                       {"FORWARD", "RenderPipelineForward"},
                                                                       {"HDR", "RenderPipelineHDR"},
                                                                       {"TESTING", "RenderPipelineTesting"}};

TEST_F(RenderManagerTest, BuiltInModesAreListedInByteOrderAndTheFirstRegistrationWins)
{
    std::vector<std::string> names;
    for (const auto& mode : builtInModes)
        names.push_back(mode.first);
    EXPECT_EQ(manager.getPipelineNames(), names);
    // Registering a taken name returns false and leaves the first factory in place, which the
    // pipeline's name on the next line shows.
    EXPECT_FALSE(manager.registerFactory("TESTING", &createCounted));
    EXPECT_EQ(create("TESTING")->getName(), "RenderPipelineTesting");
    EXPECT_TRUE(manager.registerFactory("COUNTED", &createCounted));
    // COUNTED sorts after COLOR_MAPPING, since L comes before U in the third letter, and before
    // FORWARD, hence index 1.
    names.insert(names.begin() + 1, "COUNTED");
    EXPECT_EQ(manager.getPipelineNames(), names) << "a new mode at its sorted place";
    EXPECT_EQ(create("COUNTED")->getName(), "CountedPipeline");
}

TEST_F(RenderManagerTest, EachBuiltInModeMakesItsPipelineAboveTheScene)
{
    // No camera or background is passed here, so every mode must be able to build its root and
    // visiting node without them.
    for (const auto& [mode, name] : builtInModes) {
        std::unique_ptr<IRenderPipeline> pipeline = create(mode);
        ASSERT_NE(pipeline, nullptr) << mode;
        EXPECT_EQ(pipeline->getName(), name);
        ASSERT_NE(pipeline->getRoot(), nullptr) << mode;
        EXPECT_EQ(pipeline->getRoot()->getNChildren(), 1u) << mode << ": the node that visits the scene";
    }
}

TEST_F(RenderManagerTest, PipelinesGetTheLowestFreeMaskAndGiveItBackWhenDestroyed)
{
    VyrTest::LogCapture log;
    std::unique_ptr<IRenderPipeline> first = create("FORWARD");
    std::unique_ptr<IRenderPipeline> second = create("TESTING");
    std::unique_ptr<IRenderPipeline> third = create("TESTING");
    EXPECT_EQ(first->getTraversalMask(), 1u);
    EXPECT_EQ(second->getTraversalMask(), 2u);
    EXPECT_EQ(third->getTraversalMask(), 4u);
    EXPECT_TRUE(log.contains("Created new render pipeline for mode TESTING with traversal mask 4"));

    // Masks 1 and 4 stay taken while 2 is freed, so the next search has to stop at the gap instead
    // of going on to 8.
    second.reset();
    EXPECT_TRUE(log.contains("Traversal mask 2 deregistered."));
    EXPECT_EQ(create("FORWARD")->getTraversalMask(), 2u) << "a freed bit before any higher one";
    EXPECT_EQ(manager.allocateTraversalMask(), 2u) << "the temporary pipeline gave its mask back";
}

TEST_F(RenderManagerTest, WithEveryMaskTakenNoPipelineIsMade)
{
    ASSERT_TRUE(manager.registerFactory("COUNTED", &createCounted));
    std::vector<std::unique_ptr<IRenderPipeline>> pipelines;
    // One pipeline for each bit of a 32-bit mask: the last one gets bit 31, which is 0x80000000.
    for (int i = 0; i < 32; ++i)
        pipelines.push_back(create("COUNTED"));
    EXPECT_EQ(pipelines.back()->getTraversalMask(), 0x80000000u);

    // The capture starts only after the 32 pipelines are made, so the lines checked below come
    // from the refused attempt alone.
    VyrTest::LogCapture log;
    EXPECT_EQ(create("COUNTED"), nullptr);
    EXPECT_TRUE(log.contains("No more free traversal mask available!"));
    EXPECT_FALSE(log.contains("with traversal mask 0"));
    EXPECT_FALSE(log.contains("deregistered")) << "the refused pipeline held no mask and freed none";
    // A count of 33 would mean that the pipeline which got no mask had leaked.
    EXPECT_EQ(CountedPipeline::live, 32) << "the refused pipeline was destroyed";

    // Destroying the pipelines frees all 32 bits, so handing out starts again at 1.
    pipelines.clear();
    EXPECT_EQ(CountedPipeline::live, 0);
    EXPECT_EQ(create("COUNTED")->getTraversalMask(), 1u);
}

TEST_F(RenderManagerTest, ReleasingFreesOnlyTheHighestBitAndZeroFreesNothing)
{
    for (std::uint32_t expected : {1u, 2u, 4u})
        EXPECT_EQ(manager.allocateTraversalMask(), expected);
    VyrTest::LogCapture log;
    manager.releaseTraversalMask(0);
    EXPECT_EQ(log.lines().size(), 0u);
    // 6 is binary 110 and its highest bit is 4, so the taken set goes from 7 to 3. Bit 1 stays
    // taken although 6 contains it, while the log names the whole value passed in.
    manager.releaseTraversalMask(6);
    EXPECT_TRUE(log.contains("Traversal mask 6 deregistered."));
    EXPECT_EQ(manager.getTakenTraversalMasks(), 3u);
    EXPECT_EQ(manager.allocateTraversalMask(), 4u) << "bits 0 and 1 are still held";
    EXPECT_EQ(manager.allocateTraversalMask(), 8u);
    // 1 + 2 + 4 + 8: the freed 4 was handed out again before 8.
    EXPECT_EQ(manager.getTakenTraversalMasks(), 15u);
}

TEST_F(RenderManagerTest, AFactoryThatMakesNoPipelineTakesNoMask)
{
    ASSERT_TRUE(manager.registerFactory("NOTHING", &createNothing));
    VyrTest::LogCapture log;
    EXPECT_EQ(create("NOTHING"), nullptr);
    EXPECT_TRUE(log.contains("The factory of mode NOTHING made no pipeline."));
    // Mask 1 is still the lowest free one, so the failed attempt left no bit taken.
    EXPECT_EQ(manager.allocateTraversalMask(), 1u);
}

TEST_F(RenderManagerTest, AnUnknownModeEndsTheProgramWithExitCode1)
{
    std::vector<int> exits;
    // With the exit replaced by a recorder the test process lives on, and createRenderPipeline has
    // to return null once the function comes back.
    manager.setExitFunction([&exits](int code) { exits.push_back(code); });
    VyrTest::LogCapture log;
    EXPECT_EQ(create("forward"), nullptr) << "names are compared exactly";
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(log.contains("RenderManager::createRenderPipeline: Failed to create render pipeline forward"));
    EXPECT_EQ(manager.allocateTraversalMask(), 1u);
}

TEST_F(RenderManagerTest, AnUnknownModeEndsTheProcessByDefault)
{
    // The statement runs in a child process, so the real exit does not end the test run. The empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(create("NO_SUCH_MODE"), ::testing::ExitedWithCode(1), "");
}

TEST_F(RenderManagerTest, AnotherMaskGivesTheOldOneBack)
{
    std::unique_ptr<IRenderPipeline> pipeline = create("TESTING");
    ASSERT_EQ(pipeline->getTraversalMask(), 1u);
    // The pipeline holds 1, so this is 2. It is allocated directly and then handed to the
    // pipeline, which becomes responsible for giving it back.
    const std::uint32_t other = manager.allocateTraversalMask();
    VyrTest::LogCapture log;
    // The empty callback does not replace the one set when the manager made the pipeline, so mask
    // 1 goes back through that one now and mask 2 on destruction.
    pipeline->setTraversalMask(other, {});
    EXPECT_TRUE(log.contains("Traversal mask 1 deregistered."));
    EXPECT_EQ(manager.allocateTraversalMask(), 1u);
    pipeline.reset();
    EXPECT_TRUE(log.contains("Traversal mask 2 deregistered.")) << "the kept callback gives the new mask back";
}

} // namespace
