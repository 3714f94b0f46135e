// The testing stage opens a partition for its subtree set up from the viewport being
// rendered, with its own foregrounds, lets the traversal draw the children into it and
// closes it when the traversal leaves; the default partition stays.
#include "StageGLTestSupport.h"

#include "OSGIntersectAction.h"
#include "OSGProbeForeground.h"
#include "OSGTestingStage.h"

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// Puts one probe before the stage, one below it and one after it, so a test can compare the
// partitions that were active at those three points of a single traversal.
class TestingStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage     = TestingStage::create();
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(redQuad());
        stageNode->addChild(probe("inside"));
        root->addChild(probe("before"));
        root->addChild(stageNode);
        root->addChild(probe("after"));
        background->setColor(Color3f(0.f, 1.f, 0.f));
    }

    // Drops the fixture's own references first, the reverse of SetUp, so the base class tears down
    // with none of them left.
    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    TestingStageRecPtr stage;
    NodeRecPtr         stageNode;
};

TEST_F(TestingStageGLTest, RendersTheSubtreeWithTheViewportsCameraAndBackground)
{
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    // Near the corner the quad does not cover the view, so the green background from SetUp must
    // show.
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0));
    const PartitionSeen& inside = seen["inside"];
    EXPECT_FALSE(inside.defaultDisabled);
    EXPECT_EQ(inside.background, background.get());
    EXPECT_EQ(inside.window, window.get());
    // No target means the partition draws to the window.
    EXPECT_EQ(inside.target, nullptr);
    EXPECT_EQ(inside.width, Size);
}

TEST_F(TestingStageGLTest, AfterTheStageTheEnclosingPartitionIsActiveAgain)
{
    render();
    // Checked first, so the comparisons below work on three recorded probes.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen["inside"].partition, seen["before"].partition);
    EXPECT_EQ(seen["after"].partition, seen["before"].partition);
}

TEST_F(TestingStageGLTest, TheViewportAreaAppliesInsideAFrameBufferObject)
{
    FrameBufferObjectRecPtr fbo    = renderIntoTargetFromHalfViewport(stage);
    const PartitionSeen&    inside = seen["inside"];
    EXPECT_EQ(inside.target, fbo.get());
    // Half the target's width: the partition takes the viewport's area, not the whole target.
    EXPECT_EQ(inside.width, 16);
    EXPECT_EQ(inside.height, 32);
    Image* picture = targetImage(fbo);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->hasData());
    // (8, 16) is the middle of the 16 by 32 area.
    EXPECT_EQ(imagePixel(picture, 8, 16)[0], 255) << "the quad in the left half of the target";
}

TEST_F(TestingStageGLTest, ThePartitionGetsExactlyTheStagesForegrounds)
{
    render();
    EXPECT_TRUE(seen["inside"].foregrounds.empty());

    // Comparing whole vectors checks the order too, and that nothing extra was added.
    std::vector<Foreground*> expected;
    for(int i = 0; i < 3; ++i)
    {
        ProbeForegroundRecPtr fg = ProbeForeground::create();
        // fg lets go after each pass, so the raw pointers in expected rely on the stage holding
        // the foregrounds.
        stage->pushToForegrounds(fg);
        expected.push_back(fg);
    }
    render();
    EXPECT_EQ(seen["inside"].foregrounds, expected);
    // The list is static and would carry over into later tests.
    ProbeForeground::drawn.clear();
}

TEST_F(TestingStageGLTest, OtherActionsPassThrough)
{
    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    // Called directly with an action that does not render: the stage must let the traversal go on.
    EXPECT_EQ(stage->renderEnter(pick), Action::Continue);
    EXPECT_EQ(stage->renderLeave(pick), Action::Continue);
    // The line runs down the z axis into the red quad, which is reached only through the stage.
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
}

} // namespace
