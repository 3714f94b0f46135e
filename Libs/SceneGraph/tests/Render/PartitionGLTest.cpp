// Partitions as stages use them: execution order (pushed-while-active before the
// active one, groups in push order, the default partition last), the clear of a
// partition before those below it that draw into its target, the default partition's
// disabling and skipping, copy-on-push, set-up modes, per-partition overrides, stages
// met in an enclosing stage's pass for the geometry's values, and the data slots kept
// per render action and viewport.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "OSGPartitionProbe.h"
#include "SceneGraphLogCapture.h"

#include "OSGColorMaskChunk.h"
#include "OSGName.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleStage.h"
#include "OSGStageData.h"
#include "OSGTraversalDataHandlerMixin.h"

#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

class PartitionGLTest : public RenderFixture
{
  protected:
    void TearDown() override
    {
        PartitionProbe::enterHook = PartitionProbe::Hook();
        PartitionProbe::leaveHook = PartitionProbe::Hook();
        RenderFixture::TearDown();
    }

    NodeTransitPtr probe(const std::string& label)
    {
        PartitionProbeRecPtr core = PartitionProbe::create();
        core->setLabel(label);
        return makeNodeWith(core.get());
    }

    // A callback that records `label` when its partition is drawn.
    RenderPartition::SimpleDrawCallback recorder(const std::string& label)
    {
        return [this, label](DrawEnv*) { order.push_back(label); };
    }

    std::vector<std::string> order;
};

TEST(PartitionDimensions, FractionsUpToOneAndPixelsAboveOne)
{
    RenderActionRefPtr action = RenderAction::create();
    RenderPartition    partition(action.get(), RenderPartition::StateSorting);
    struct Case
    {
        Real32 l, b, r, t;
        Int32  pl, pb, pr, pt;
    } cases[] = {{0.f, 0.f, 1.f, 1.f, 0, 0, 99, 49},
                 {0.5f, 0.f, 1.f, 0.5f, 50, 0, 99, 24},
                 {10.f, 5.f, 60.f, 40.f, 10, 5, 60, 40}};
    for(const Case& c : cases)
    {
        partition.calcViewportDimension(c.l, c.b, c.r, c.t, 100, 50);
        const DrawEnv& env = partition.getDrawEnv();
        EXPECT_EQ(env.getPixelLeft(), c.pl);
        EXPECT_EQ(env.getPixelBottom(), c.pb);
        EXPECT_EQ(env.getPixelRight(), c.pr);
        EXPECT_EQ(env.getPixelTop(), c.pt);
        EXPECT_EQ(partition.getViewportWidth(), c.pr - c.pl + 1);
    }
}

TEST(RenderFunctors, AMemberOfACoreServesAsFunctor)
{
    // The form stages register their render members in.
    Action::Functor   functor = reinterpret_cast<Action::Callback>(&SimpleStage::renderEnter);
    SimpleStageRecPtr stage   = SimpleStage::create();
    // Not a render action: a stage is a plain group.
    EXPECT_EQ(functor(stage.get(), nullptr), Action::Continue);
}

TEST_F(PartitionGLTest, PushedPartitionsRunBeforeTheirParentGroupsInPushOrderTheDefaultLast)
{
    PartitionProbe::enterHook = [this](PartitionProbe* p, RenderAction* a) {
        const std::string& label = p->getLabel();
        if(label == "D")
        {
            a->getActivePartition()->dropFunctor(recorder("default"));
            return Action::Continue;
        }
        if(label == "A" || label == "B")
        {
            a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize,
                             RenderPartition::SimpleCallback);
            a->getActivePartition()->dropFunctor(recorder(label));
            a->recurseChildren(a->getActNode());
            a->popPartition();
            return Action::Skip;
        }
        // "G": a group of two, as a G-buffer and its shading pass.
        a->beginPartitionGroup();
        for(const char* member : {"G1", "G2"})
        {
            a->pushPartition(0x60, 3);
            a->getActivePartition()->dropFunctor(recorder(member));
            a->popPartition();
        }
        a->endPartitionGroup();
        return Action::Continue;
    };
    NodeRecPtr a = probe("A");
    a->addChild(probe("B"));
    root->addChild(probe("D"));
    root->addChild(a);
    root->addChild(probe("G"));
    render();
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "G1", "G2", "default"}));
    EXPECT_EQ(action->getNumPartitions(), 5u);
    EXPECT_EQ(action->getActivePartition(), nullptr) << "no partition stays active after the frame";
}

TEST_F(PartitionGLTest, ADisabledDefaultPartitionIsNotDrawnNorCleared)
{
    PartitionProbe::enterHook = [this](PartitionProbe*, RenderAction* a) {
        a->getActivePartition()->dropFunctor(recorder("default"));
        a->disableDefaultPartition();
        return Action::Continue;
    };
    root->addChild(probe("X"));
    glClearColor(0.f, 1.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    render();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0)) << "the default partition's background did not clear";
    // The next frame has its default partition again.
    PartitionProbe::enterHook = PartitionProbe::Hook();
    render();
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
}

TEST_F(PartitionGLTest, AStagePartitionIntoTheWindowIsNotWipedByAnEmptyDefaultPartition)
{
    // Like a testing stage: a partition of the viewport's set-up around the children,
    // the default partition left on but empty.
    PartitionProbe::enterHook = [](PartitionProbe*, RenderAction* a) {
        a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize |
                         RenderPartition::CopyProjection | RenderPartition::CopyViewing | RenderPartition::CopyNearFar);
        SolidBackgroundRecPtr blue = SolidBackground::create();
        blue->setColor(Color3f(0.f, 0.f, 1.f));
        a->getActivePartition()->setBackground(a->getBackground());
        return Action::Continue;
    };
    PartitionProbe::leaveHook = [](PartitionProbe*, RenderAction* a) {
        a->popPartition();
        return Action::Continue;
    };
    NodeRecPtr stage = probe("T");
    stage->addChild(redQuad());
    root->addChild(stage);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51));
}

TEST_F(PartitionGLTest, APartitionClearsBeforeThePartitionsBelowItThatDrawIntoItsTarget)
{
    // "O" and "S" push a partition of the viewport's set-up into the window around their
    // children, as a forward stage and a stage in its scene do; only O's clears (blue).
    // The partition S pushed runs before the one it lies in, which draws its own quad after.
    SolidBackgroundRecPtr blue = SolidBackground::create();
    blue->setColor(Color3f(0.f, 0.f, 1.f));
    PartitionProbe::enterHook = [&blue](PartitionProbe* p, RenderAction* a) {
        a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize |
                         RenderPartition::CopyProjection | RenderPartition::CopyViewing | RenderPartition::CopyNearFar);
        a->getActivePartition()->setBackground(p->getLabel() == "O" ? blue.get() : nullptr);
        return Action::Continue;
    };
    PartitionProbe::leaveHook = [](PartitionProbe*, RenderAction* a) {
        a->popPartition();
        return Action::Continue;
    };
    for(const bool inStage : {false, true})
    {
        SCOPED_TRACE(inStage ? "in a stage's partition" : "beside the default partition's objects");
        while(root->getNChildren() > 0)
            root->subChild(0u);
        NodeRecPtr inner = probe("S");
        inner->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), 0.2f, -1.f, 1.5f, 1.f));
        NodeRecPtr outer = inStage ? NodeRecPtr(probe("O")) : root;
        outer->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.5f, -1.f, -0.2f, 1.f));
        outer->addChild(inner);
        if(inStage)
            root->addChild(outer);
        render();
        EXPECT_TRUE(pixelIs(18, 32, 255, 0, 0)) << "the enclosing partition's own quad";
        EXPECT_TRUE(pixelIs(46, 32, 0, 255, 0)) << "the inner partition's picture is not wiped";
        EXPECT_TRUE(inStage ? pixelIs(2, 2, 0, 0, 255) : pixelIs(2, 2, 51, 51, 51)) << "the enclosing background";
    }
}

TEST_F(PartitionGLTest, AStageMetInAPassForTheGeometrysValuesDrawsItsChildrenAsAPlainGroupAndIsToldOnce)
{
    // "P" traverses its children into a partition with the render property of a G-buffer
    // pass set; with `picturePass` a second partition follows without it, as a stage that
    // also draws its scene's picture does.
    bool picturePass          = false;
    PartitionProbe::enterHook = [&picturePass](PartitionProbe*, RenderAction* a) {
        for(int pass = 0; pass < (picturePass ? 2 : 1); ++pass)
        {
            a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize |
                             RenderPartition::CopyProjection | RenderPartition::CopyViewing |
                             RenderPartition::CopyNearFar);
            a->setRenderProperty(SystemRenderProperties[pass == 0 ? 2 : 0]);
            a->recurseChildren(a->getActNode());
            a->setRenderProperty(SystemRenderProperties[0]);
            a->popPartition();
        }
        return Action::Skip;
    };
    SimpleStageRecPtr stage = SimpleStage::create();
    setName(stage, "Inner");
    SolidBackgroundRecPtr green = SolidBackground::create();
    green->setColor(Color3f(0.f, 1.f, 0.f));
    stage->setBackground(green);
    NodeRecPtr stageNode = makeNodeWith(stage.get());
    stageNode->addChild(redQuad());
    NodeRecPtr pass = probe("P");
    pass->addChild(stageNode);
    root->addChild(pass);

    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0)) << "the stage's children, in the pass's partition";
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "no partition of the stage cleared";
    EXPECT_EQ(log.count("the SimpleStage \"Inner\" lies inside the PartitionProbe"), 1u) << "told once";

    // Drawn as a stage in the frame's picture pass, it is shown there: nothing to tell.
    picturePass = true;
    SceneGraphLogCapture shown(LOG_WARNING);
    render();
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0)) << "the stage's partition cleared in the picture pass";
    EXPECT_FALSE(shown.contains("Inner"));
}

TEST_F(PartitionGLTest, CopyOnPushTakesOverOnlyWhatItNames)
{
    std::vector<Int32> widths;
    std::vector<bool>  windows;
    PartitionProbe::enterHook = [&](PartitionProbe*, RenderAction* a) {
        a->pushMatrix(Matrix());
        for(UInt32 flags : {0u, 0x60u, 0x400u})
        {
            a->pushPartition(flags, RenderPartition::SimpleCallback);
            widths.push_back(a->getActivePartition()->getViewportWidth());
            windows.push_back(a->getActivePartition()->getWindow() == a->getWindow());
            a->popPartition();
        }
        a->popMatrix();
        return Action::Continue;
    };
    root->addChild(probe("C"));
    render();
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], 0);
    EXPECT_EQ(widths[1], Size);
    EXPECT_FALSE(windows[0]);
    EXPECT_TRUE(windows[1]);
}

TEST_F(PartitionGLTest, SetupModeFiveClearsWithoutTheViewportBitAndOverridesStayInTheirPartition)
{
    // A partition into the left half, set-up mode 5 (projection and background), drawing
    // a red quad with a colour-mask override that keeps only green; the quad itself is
    // drawn again into the default partition unmasked.
    SolidBackgroundRecPtr white = SolidBackground::create();
    white->setColor(Color3f(1.f, 1.f, 1.f));
    ColorMaskChunkRecPtr greenOnly = ColorMaskChunk::create();
    greenOnly->setMaskR(false);
    greenOnly->setMaskB(false);
    PartitionProbe::enterHook = [&](PartitionProbe*, RenderAction* a) {
        a->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyProjection | RenderPartition::CopyViewing);
        RenderPartition* p = a->getActivePartition();
        p->calcViewportDimension(0.f, 0.f, 0.5f, 1.f, Size, Size);
        p->setBackground(white);
        p->setSetupMode(5);
        p->addOverride(ColorMaskChunk::getStaticClassId(), greenOnly);
        a->recurseChildren(a->getActNode());
        a->popPartition();
        return Action::Continue;
    };
    NodeRecPtr stage = probe("S");
    stage->addChild(redQuad());
    root->addChild(stage);
    render();
    // The default partition clears the window grey before the stage's partition, which
    // clears its half white; the default's unmasked quad comes last, red in the middle.
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(4, 4, 255, 255, 255));
    EXPECT_TRUE(pixelIs(60, 4, 51, 51, 51));

    // Without the default partition the stage's picture shows: white cleared left half,
    // the masked quad leaves white's green and kills nothing else.
    PartitionProbe::leaveHook = [](PartitionProbe*, RenderAction* a) {
        a->disableDefaultPartition();
        return Action::Continue;
    };
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    render();
    EXPECT_TRUE(pixelIs(4, 4, 255, 255, 255)) << "cleared in its rectangle";
    EXPECT_TRUE(pixelIs(60, 4, 0, 0, 0)) << "not outside it";
    EXPECT_TRUE(pixelIs(24, 32, 255, 255, 255)) << "red through a green-only mask changes nothing on white";
}

TEST_F(PartitionGLTest, DataSlotsArePerViewportAndKeepTheirData)
{
    const Int32    slot  = allocateTraversalDataSlot();
    ViewportRecPtr right = Viewport::create();
    right->setRoot(root);
    right->setCamera(camera);
    right->setBackground(background);
    right->setSize(0.5f, 0.f, 1.f, 1.f);
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    window->addPort(right);

    std::vector<StageData*> seen;
    Int32                   created = 0;
    PartitionProbe::enterHook       = [&](PartitionProbe*, RenderAction* a) {
        StageData* data = a->getData<StageData*>(slot);
        if(data == nullptr)
        {
            StageDataRecPtr fresh = StageData::create();
            a->setData(fresh, slot);
            data = a->getData<StageData*>(slot);
            ++created;
        }
        seen.push_back(data);
        // Another type in the slot reads as none.
        EXPECT_EQ(a->getData<Viewport*>(slot), nullptr);
        return Action::Continue;
    };
    root->addChild(probe("P"));
    render();
    render();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(created, 2);
    EXPECT_NE(seen[0], seen[1]) << "each viewport has its own data";
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
    EXPECT_EQ(action->getData<StageData*>(slot + 1000), nullptr);
}

} // namespace
