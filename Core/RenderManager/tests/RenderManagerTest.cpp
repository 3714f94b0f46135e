#include "RenderManager.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

IRenderPipeline* noPipeline(IKernel*)
{
    return nullptr;
}
IRenderPipeline* otherPipeline(IKernel*)
{
    return nullptr;
}

TEST(RenderManager, FirstRegistrationWinsAndNamesAreSorted)
{
    RenderManager manager;
    const std::size_t builtIn = manager.getPipelineNames().size();
    EXPECT_TRUE(manager.registerFactory("ZED", &noPipeline));
    EXPECT_TRUE(manager.registerFactory("ALPHA", &noPipeline));
    EXPECT_FALSE(manager.registerFactory("ZED", &otherPipeline));
    const std::vector<std::string> names = manager.getPipelineNames();
    ASSERT_EQ(names.size(), builtIn + 2);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(RenderManager, MasksAreLowestFreeSingleBits)
{
    VyrTest::LogCapture log;
    RenderManager manager;
    EXPECT_EQ(manager.allocateTraversalMask(), 1u);
    EXPECT_EQ(manager.allocateTraversalMask(), 2u);
    EXPECT_EQ(manager.allocateTraversalMask(), 4u);
    manager.releaseTraversalMask(2);
    EXPECT_TRUE(log.contains("Traversal mask 2 deregistered."));
    EXPECT_EQ(manager.allocateTraversalMask(), 2u);
    for (int i = 3; i < 32; ++i)
        EXPECT_EQ(manager.allocateTraversalMask(), std::uint32_t(1) << i);
    EXPECT_EQ(manager.allocateTraversalMask(), 0u);
    EXPECT_TRUE(log.contains("ERROR"));
    EXPECT_TRUE(log.contains("No more free traversal mask available!"));
    manager.releaseTraversalMask(0x80000000u);
    EXPECT_EQ(manager.allocateTraversalMask(), 0x80000000u);
}

} // namespace
