// Each bound of a traversal exactly at its value and one past it, the numbers written out
// rather than read from the constants under test: stages nested 16 and 17 deep, 128 and 129
// stages in one traversal, a light engine alone and nested once inside another, and a
// post-processing stage of exactly as many passes as it builds.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneFileBoundScenes.h"
#include "SceneGraphLogCapture.h"

#include "OSGSimpleStage.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

// Renders scenes that sit at a bound and one step past it, then compares the log and the result.
// Each case hangs its scene under the fixture's root, starts a log capture just before rendering,
// and afterwards removes the scene and commits, so nothing carries over into the next case. The
// scenes past a bound must still render, with a single message in the log.
typedef RenderFixture TraversalBoundsGLTest;

// All stages built here share the camera passed in.
NodeRecPtr simpleStage(Camera* camera)
{
    SimpleStageRecPtr stage = SimpleStage::create();
    stage->setCamera(camera);
    return makeNodeWith(stage.get());
}

TEST_F(TraversalBoundsGLTest, StagesNestAtMost16DeepAndAt128PerTraversal)
{
    struct Case
    {
        const char* name;
        UInt32      depth, siblings;
        UInt32      entered;
        const char* warning; // null: none
    } cases[] = {
        {"16 deep", 16, 1, 16, nullptr},
        {"17 deep", 17, 1, 16, "lies inside more than 16 stages"},
        {"128 in one traversal", 1, 128, 128, nullptr},
        {"129 in one traversal", 1, 129, 128, "more than 128 stages entered in one traversal"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodeRecPtr scene = makeNamedGroup(c.name);
        // Each sibling is a chain of its own that starts at the scene node, so depth and total
        // count can be tested apart: 1 chain of 17, or 129 chains of 1.
        for(UInt32 s = 0; s < c.siblings; ++s)
        {
            NodeRecPtr at = scene;
            for(UInt32 d = 0; d < c.depth; ++d)
            {
                NodeRecPtr stage = simpleStage(camera);
                at->addChild(stage);
                at = stage;
            }
        }
        root->addChild(scene);
        SceneGraphLogCapture log;
        render();
        // The viewport takes one partition itself. 17 stages deep gives 1 + 16 = 17, the same as
        // 16 deep, because the innermost stage is skipped; 129 siblings give 1 + 128 = 129.
        EXPECT_EQ(action->getNumPartitions(), 1 + c.entered) << "the viewport's and the stages entered";
        if(c.warning == nullptr)
            EXPECT_TRUE(log.pieces().empty()) << ::testing::PrintToString(log.pieces());
        else
            EXPECT_EQ(log.count(c.warning), 1u) << ::testing::PrintToString(log.pieces());
        root->subChild(scene);
        commitChanges();
    }
}

TEST_F(TraversalBoundsGLTest, ALightEngineNestedOnceInsideAnotherIsToldAndOneAloneIsNot)
{
    for(UInt32 lights : {1u, 2u})
    {
        SCOPED_TRACE(lights);
        NodeRecPtr scene = OSGFuzz::nestedShadowLightsScene(lights);
        root->addChild(scene);
        SceneGraphLogCapture log;
        render();
        // One light expects 0 messages, two nested lights expect 1.
        EXPECT_EQ(log.count("is not run inside another light engine's traversal"), lights - 1)
            << ::testing::PrintToString(log.pieces());
        EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 0, 255, 0)) << "the quad below the lights is drawn";
        root->subChild(scene);
        commitChanges();
    }
}

TEST_F(TraversalBoundsGLTest, APostProcessingStageBuilds32PassesWithoutAWordAnd33WithOne)
{
    for(UInt32 passes : {32u, 33u})
    {
        SCOPED_TRACE(passes);
        NodeRecPtr scene = OSGFuzz::manyPassesScene(passes);
        root->addChild(scene);
        SceneGraphLogCapture log;
        render();
        // The searched text contains the pass count of the current case, so at 32 it looks for "is
        // 32 entries" and would catch a bound that complains one too early.
        EXPECT_EQ(log.count("the field \"VertexShaders\" is " + std::to_string(passes) + " entries"),
                  passes == 33u ? 1u : 0u)
            << ::testing::PrintToString(log.pieces());
        // The picture must be the same on both sides of the bound.
        EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 0, 255, 0));
        root->subChild(scene);
        commitChanges();
    }
}

} // namespace
