// The forward stage renders its subtree in a partition of its own, with the viewport's
// camera, into its target (all of it) or the window, with its own background and
// foregrounds, and switches the default partition off.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGForwardStage.h"
#include "OSGIntersectAction.h"
#include "OSGProbeForeground.h"

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// Each test starts from the same scene: the stage holds a red quad and a probe labelled "inside",
// over the stage's own green background. The viewport's background is grey, so the colour beside
// the quad tells which background was drawn, and `seen["inside"]` tells which partition the
// subtree was rendered in.
class ForwardStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage = ForwardStage::create();
        green = SolidBackground::create();
        green->setColor(Color3f(0.f, 1.f, 0.f));
        stage->setBackground(green);
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(redQuad());
        stageNode->addChild(probe("inside"));
        root->addChild(stageNode);
    }

    // `drawn` is static and holds plain pointers, so it is emptied here or the next test would
    // find this one's foregrounds in it. The references to the stage and its node go before the
    // base fixture is taken down.
    void TearDown() override
    {
        ProbeForeground::drawn.clear();
        stageNode = nullptr;
        stage     = nullptr;
        green     = nullptr;
        StageFixture::TearDown();
    }

    ForwardStageRecPtr    stage;
    SolidBackgroundRecPtr green;
    NodeRecPtr            stageNode;
};

TEST_F(ForwardStageGLTest, RendersTheSubtreeOverItsOwnBackgroundWithoutTheDefaultPartition)
{
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0)) << "the stage's background, not the viewport's grey";
    ASSERT_EQ(seen.count("inside"), 1u);
    const PartitionSeen& inside = seen["inside"];
    EXPECT_TRUE(inside.defaultDisabled);
    EXPECT_EQ(inside.target, nullptr);
    EXPECT_EQ(inside.window, window.get());
    EXPECT_EQ(inside.background, green.get());
    EXPECT_EQ(inside.width, Size);
    EXPECT_EQ(inside.height, Size);
}

TEST_F(ForwardStageGLTest, IntoAFrameBufferObjectThePartitionCoversAllOfIt)
{
    FrameBufferObjectRecPtr fbo = renderIntoTargetFromHalfViewport(stage);

    const PartitionSeen& inside = seen["inside"];
    EXPECT_EQ(inside.target, fbo.get());
    // Origin 0, 0 and 32 x 32 are the target's own extent; nothing of the viewport's smaller area
    // may show up in the partition.
    EXPECT_EQ(inside.left, 0);
    EXPECT_EQ(inside.bottom, 0);
    EXPECT_EQ(inside.width, 32);
    EXPECT_EQ(inside.height, 32);
    Image* picture = targetImage(fbo);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->hasData());
    EXPECT_EQ(imagePixel(picture, 16, 16)[0], 255);
    EXPECT_EQ(imagePixel(picture, 1, 1)[1], 255) << "the stage's background in the target";
}

TEST_F(ForwardStageGLTest, TakesTheEnclosingTargetOnlyWhenItInheritsIt)
{
    // An outer stage-like probe renders its children into a frame-buffer object.
    FrameBufferObjectRecPtr fbo = readBackTarget(32);
    // This hook replaces the one in use, so it has to call record() itself for the other probes;
    // otherwise "inside" would leave no entry in `seen`.
    PartitionProbe::enterHook   = [this, &fbo](PartitionProbe* p, RenderAction* a) {
        if(p->getLabel() != "outer")
        {
            record(p->getLabel(), a);
            return Action::Continue;
        }
        // Window and viewport size are copied into the new partition and the target is set on it
        // by hand. The push needs its pop after the children, or the rest of the traversal would
        // stay in this partition.
        a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize);
        a->getActivePartition()->setRenderTarget(fbo);
        a->recurseChildren(a->getActNode());
        a->popPartition();
        // The children were already visited by recurseChildren() above; Continue would visit them
        // a second time.
        return Action::Skip;
    };
    // The stage moves from the root to below the outer probe, so that it is reached only through
    // that probe. `stageNode` keeps the node alive while it has no parent.
    root->subChild(stageNode);
    NodeRecPtr outer = probe("outer");
    outer->addChild(stageNode);
    root->addChild(outer);

    for(bool inherit : {true, false})
    {
        stage->setInheritedTarget(inherit);
        seen.clear();
        render();
        EXPECT_EQ(seen["inside"].target, inherit ? fbo.get() : nullptr) << inherit;
    }
}

TEST_F(ForwardStageGLTest, ThePartitionGetsTheStagesForegroundsInOrder)
{
    ProbeForegroundRecPtr first  = ProbeForeground::create();
    ProbeForegroundRecPtr second = ProbeForeground::create();
    first->setColor(Color3f(0.f, 0.f, 1.f));
    second->setColor(Color3f(1.f, 1.f, 0.f));
    stage->pushToForegrounds(first);
    stage->pushToForegrounds(second);
    render();
    EXPECT_EQ(seen["inside"].foregrounds, (std::vector<Foreground*>{first, second}));
    EXPECT_EQ(ProbeForeground::drawn, (std::vector<ProbeForeground*>{first, second}));
    // Yellow, the second foreground, covers the blue of the first; in reversed order the pixel
    // would be 0, 0, 255.
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 0)) << "the last foreground is drawn over the scene";
}

TEST_F(ForwardStageGLTest, WithoutCameraOrViewAreaItWarnsAndStillRenders)
{
    viewport->setCamera(nullptr);
    {
        SceneGraphLogCapture log(LOG_WARNING);
        render();
        render();
        osgLog().flushMessage();
        // Two frames give two warnings: the message comes with each frame, not just once.
        EXPECT_EQ(log.count("ForwardStage::renderEnter: No camera!"), 2u);
    }
    EXPECT_EQ(seen.count("inside"), 1u);
    EXPECT_TRUE(seen["inside"].defaultDisabled);
    // The camera is back for the second half, so that only the view area is missing there.
    viewport->setCamera(camera);

    // A probe above the stage hides the viewport from the action while the stage runs.
    Viewport* hidden          = nullptr;
    PartitionProbe::enterHook = [this, &hidden](PartitionProbe* p, RenderAction* a) {
        if(p->getLabel() == "hide")
        {
            hidden = a->getViewport();
            a->setViewarea(nullptr);
        }
        else
            record(p->getLabel(), a);
        return Action::Continue;
    };
    // Puts back the viewport that the enter hook stored in `hidden`, so only the nodes below
    // "hide" are traversed without one.
    PartitionProbe::leaveHook = [&hidden](PartitionProbe* p, RenderAction* a) {
        if(p->getLabel() == "hide")
            a->setViewarea(hidden);
        return Action::Continue;
    };
    root->subChild(stageNode);
    NodeRecPtr hide = probe("hide");
    hide->addChild(stageNode);
    root->addChild(hide);
    seen.clear();
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    osgLog().flushMessage();
    EXPECT_EQ(log.count("ForwardStage::renderEnter: No view area."), 1u);
    EXPECT_EQ(seen.count("inside"), 1u);
}

TEST_F(ForwardStageGLTest, OtherActionsSeeAPlainGroup)
{
    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    EXPECT_EQ(stage->renderEnter(pick), Action::Continue);
    EXPECT_EQ(stage->renderLeave(pick), Action::Skip);
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
    // The ray starts at z = 5 and its direction has length 1, so a hit at 5 lies on the quad's
    // plane at z = 0.
    EXPECT_FLOAT_EQ(pick->getHitT(), 5.f);
}

} // namespace
