// What every pipeline shares (the node that visits the scene under the pipeline's mask, the mask's
// release, the name, the buffer registry) and the forward and testing pipelines built on it.

#include "PipelineTestKernel.h"

#include "EventHandler.h"
#include "LogCapture.h"
#include "RenderPipeline.h"
#include "RenderPipelineColorMapping.h"
#include "RenderPipelineForward.h"
#include "RenderPipelineHDR.h"
#include "RenderPipelineTesting.h"
#include "TestNodes.h"

#include "OSGGroup.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSolidBackground.h"
#include "OSGTextureObjChunk.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The base with nothing above the visiting node.
class PlainPipeline : public RenderPipeline
{
public:
    using RenderPipeline::RenderPipeline;
    // The overrides do nothing: they only make the base class instantiable, so that its shared
    // behaviour can be tested alone.
    void setRenderTarget(OSG::FrameBufferObject*) override {}
    OSG::FrameBufferObjectRecPtr getRenderTarget() override { return nullptr; }
    void handlePipelineEvent(Event*) override {}
};

// Counts the model events it sees, taking none.
class ModelEventCounter : public EventHandler
{
public:
    explicit ModelEventCounter(EventSystem* events)
        : EventHandler(events, "ModelEventCounter", EventType::Model)
    {}
    bool handleEvent(Event&) override
    {
        ++seen;
        // False leaves the event untaken, so a counter never hides an event from the handlers
        // after it.
        return false;
    }
    int seen = 0;
};

// Gives null both when the pipeline has no visiting node and when the node's core is of another
// type, so callers must check before they dereference it.
OSG::VisitSubTree* visitOf(RenderPipeline& pipeline)
{
    return pipeline.getVisitingNode() ? dynamic_cast<OSG::VisitSubTree*>(pipeline.getVisitingNode()->getCore())
                                      : nullptr;
}

class RenderPipelineTest : public ::testing::Test
{
protected:
    // The scene root is a parameter so that a test can also pass null; camera and background are
    // the fixture's.
    std::unique_ptr<PlainPipeline> plain(OSG::NodeRecPtr sceneRoot)
    {
        return std::make_unique<PlainPipeline>(&kernel, sceneRoot, camera, background, "Plain");
    }

    PipelineTestKernel kernel;
    // Must be declared before the scene, which is attached to it during member initialisation. The
    // parent lets a test see whether a pipeline moved the scene.
    OSG::NodeRecPtr sceneParent = OSGTest::makeNamedGroup("parent");
    OSG::NodeRecPtr scene = OSGTest::makeNamedGroup("scene", sceneParent);
    OSG::CameraRecPtr camera = OSG::PerspectiveCamera::create();
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
};

TEST_F(RenderPipelineTest, TheVisitingNodeVisitsTheSceneInPlaceUnderThePipelinesMask)
{
    std::unique_ptr<PlainPipeline> pipeline = plain(scene);
    OSG::VisitSubTree* visit = visitOf(*pipeline);
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->getSubTreeRoot(), scene);
    EXPECT_EQ(scene->getParent(), sceneParent) << "the scene is not re-parented";

    // The mask has to reach the visiting core as well as the pipeline's own record, so both are
    // read back below.
    pipeline->setTraversalMask(4, {});
    EXPECT_EQ(visit->getSubTreeTravMask(), 4u);
    EXPECT_EQ(visit->getTravMaskMode(), OSG::UInt32(OSG::VisitSubTree::ReplaceTravMask));
    EXPECT_EQ(pipeline->getTraversalMask(), 4u);

    OSG::NodeRecPtr other = OSGTest::makeNamedGroup("other");
    pipeline->setSceneRoot(other);
    // The new root is put into the existing core, so a pointer to that core taken earlier stays
    // valid.
    EXPECT_EQ(visitOf(*pipeline), visit);
    EXPECT_EQ(visit->getSubTreeRoot(), other);
}

TEST_F(RenderPipelineTest, WithoutASceneRootNothingIsBuiltAndNothingCanBeVisited)
{
    std::unique_ptr<PlainPipeline> pipeline = plain(nullptr);
    EXPECT_EQ(pipeline->getVisitingNode(), nullptr);
    EXPECT_FALSE(pipeline->build());
    // A scene root given after construction does not make up for the missing one: the visiting
    // node is still absent.
    pipeline->setSceneRoot(scene);
    EXPECT_EQ(pipeline->getVisitingNode(), nullptr);
    // With no visiting node to pass it to, the mask must still be recorded, since the pipeline has
    // to give it back later.
    pipeline->setTraversalMask(2, {});
    EXPECT_EQ(pipeline->getTraversalMask(), 2u);

    // The factories return a pipeline even without a scene, but its root is null, so a caller has
    // to check the root too. The render target calls must cope with that state.
    for (auto make : {&createRenderPipelineForward, &createRenderPipelineTesting}) {
        std::unique_ptr<IRenderPipeline> made(make(&kernel, nullptr, camera, background));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getRoot(), nullptr) << made->getName();
        made->setRenderTarget(nullptr);
        EXPECT_EQ(made->getRenderTarget(), nullptr);
    }
}

TEST_F(RenderPipelineTest, TheMaskGoesBackExactlyOnceThroughTheLastCallbackGiven)
{
    // Each release is noted as the callback's letter and the mask, so the checks cover who was
    // called, with what and in which order. The list outlives the pipeline in the block below,
    // whose destructor still writes to it.
    std::vector<std::pair<char, unsigned>> released;
    auto releaseBy = [&released](char who) {
        return [&released, who](unsigned mask) { released.push_back({who, mask}); };
    };
    {
        std::unique_ptr<PlainPipeline> pipeline = plain(scene);
        pipeline->setTraversalMask(1, releaseBy('a'));
        pipeline->setTraversalMask(1, {});
        EXPECT_TRUE(released.empty()) << "the same mask again gives nothing back";
        // The mask changes from 1 to 8 with an empty callback, so 'a' receives 1 and stays in
        // charge of 8.
        pipeline->setTraversalMask(8, {});
        EXPECT_EQ(released, (std::vector<std::pair<char, unsigned>>{{'a', 1}})) << "the old mask goes back first";
        // Mask 8 was held under 'a' and goes back through 'a', although 'b' comes with the same
        // call. The release therefore has to happen before the new callback is stored; otherwise
        // 'b' would be given 8.
        pipeline->setTraversalMask(16, releaseBy('b'));
        EXPECT_EQ(released.back(), std::make_pair('a', 8u));
        // Emptied before the block ends, so that what is found afterwards was released by the
        // destructor alone.
        released.clear();
    }
    EXPECT_EQ(released, (std::vector<std::pair<char, unsigned>>{{'b', 16}}));
    released.clear();
    plain(scene).reset();
    EXPECT_TRUE(released.empty()) << "a pipeline that never got a callback goes silently";
}

TEST_F(RenderPipelineTest, RenderBuffersAreRegisteredReplacedWithAWarningAndRemovedByNull)
{
    std::unique_ptr<PlainPipeline> pipeline = plain(scene);
    VyrTest::LogCapture log;
    pipeline->printRenderBuffers();
    EXPECT_TRUE(log.contains("No renderbufers registered"));

    OSG::TextureObjChunkRecPtr first = OSG::TextureObjChunk::create();
    OSG::TextureObjChunkRecPtr second = OSG::TextureObjChunk::create();
    // Drops the line printed above, so that the emptiness check sees only what the registration
    // logs.
    log.clear();
    pipeline->registerRenderBuffer("depth", first);
    EXPECT_TRUE(log.lines().empty()) << "the first registration is silent";
    EXPECT_EQ(pipeline->getRenderBuffer("depth"), first);
    pipeline->registerRenderBuffer("depth", second);
    EXPECT_EQ(log.count("Replacing depth"), 1u);
    EXPECT_EQ(pipeline->getRenderBuffer("depth"), second);
    EXPECT_EQ(pipeline->getRenderBuffer("colour"), nullptr);

    log.clear();
    pipeline->printRenderBuffers();
    // Only the start of the address is matched, because the rest differs from run to run.
    EXPECT_TRUE(log.contains("depth : 0x"));
    // Null removes the entry, after which the name reads like one that was never registered.
    pipeline->registerRenderBuffer("depth", nullptr);
    EXPECT_EQ(pipeline->getRenderBuffer("depth"), nullptr);
}

TEST_F(RenderPipelineTest, ForwardDrawsTheSceneThroughItsStageWithTheViewsBackground)
{
    // The factory returns the interface, and the cast is unchecked: it holds only because this
    // factory makes a RenderPipelineForward.
    std::unique_ptr<RenderPipelineForward> forward(
        static_cast<RenderPipelineForward*>(createRenderPipelineForward(&kernel, scene, camera, background)));
    ASSERT_NE(forward->getStage(), nullptr);
    EXPECT_TRUE(forward->isMarked());
    EXPECT_EQ(forward->getRoot()->getCore(), forward->getStage());
    // The visiting node hangs below the stage's node, so the scene is reached through the stage.
    EXPECT_EQ(forward->getRoot()->getChild(0), forward->getVisitingNode());
    EXPECT_EQ(forward->getStage()->getBackground(), background);

    OSG::SolidBackgroundRecPtr other = OSG::SolidBackground::create();
    // The stage keeps a background of its own, so the setter has to update it along with the
    // pipeline's.
    forward->setBackground(other);
    EXPECT_EQ(forward->getBackground(), other);
    EXPECT_EQ(forward->getStage()->getBackground(), other);

    forward->setCamera(OSG::PerspectiveCamera::create());
    EXPECT_EQ(forward->getCamera(), camera) << "the stage takes the viewport's camera";
    EXPECT_EQ(forward->getSettingsWidget(), nullptr);

    forward->setInfoText("Left view");
    EXPECT_EQ(forward->getName(), "Left view");
    // findChild searches all descendants, so null means that the label is nowhere below the
    // pipeline and is not deleted as its child.
    QLabel* label = forward->findChild<QLabel*>();
    EXPECT_EQ(label, nullptr) << "the name label is nobody's child";
}

TEST_F(RenderPipelineTest, ForwardObservesModelEventsWithoutTakingThem)
{
    // Registered before and after the pipeline, the two counters enclose its handler in the order
    // of registration. If the pipeline took the event, dispatch would return true and one counter
    // would stay at 0.
    ModelEventCounter before(kernel.getEventSystem());
    std::unique_ptr<IRenderPipeline> forward(createRenderPipelineForward(&kernel, scene, camera, background));
    ModelEventCounter after(kernel.getEventSystem());

    Event event;
    event.type = EventType::Model;
    EXPECT_FALSE(kernel.getEventSystem()->dispatch(event));
    EXPECT_EQ(before.seen, 1);
    EXPECT_EQ(after.seen, 1) << "a handler registered after the pipeline still hears model events";
    forward.reset();
    // The two left are the counters, which live until the end of the test.
    EXPECT_EQ(kernel.getEventSystem()->getHandlers().size(), 2u) << "the pipeline's handler is gone";
}

TEST_F(RenderPipelineTest, TestingDrawsTheSceneThroughItsStageAndKeepsTheBackgroundToItself)
{
    std::unique_ptr<RenderPipelineTesting> first(
        static_cast<RenderPipelineTesting*>(createRenderPipelineTesting(&kernel, scene, camera, background)));
    std::unique_ptr<RenderPipelineTesting> second(
        static_cast<RenderPipelineTesting*>(createRenderPipelineTesting(&kernel, scene, camera, background)));
    // Two pipelines share one scene but hold different masks. Each needs a visiting core of its
    // own, or the second mask would overwrite the first.
    first->setTraversalMask(1, {});
    second->setTraversalMask(2, {});
    ASSERT_NE(first->getStage(), nullptr);
    EXPECT_EQ(first->getRoot()->getCore(), first->getStage());
    EXPECT_EQ(first->getStage()->getMFForegrounds()->size(), 0u);
    EXPECT_EQ(visitOf(*first)->getSubTreeRoot(), visitOf(*second)->getSubTreeRoot());
    EXPECT_EQ(visitOf(*first)->getSubTreeTravMask(), 1u);
    EXPECT_EQ(visitOf(*second)->getSubTreeTravMask(), 2u);

    OSG::SolidBackgroundRecPtr other = OSG::SolidBackground::create();
    first->setBackground(other);
    EXPECT_EQ(first->getBackground(), other);
    EXPECT_EQ(first->getSettingsWidget(), nullptr);
    first->setInfoText("probe");
    EXPECT_EQ(first->getName(), "probe");
}

TEST_F(RenderPipelineTest, ASettingsWidgetShownInAPanelMayGoWithThePanelOrWithThePipeline)
{
    // A view shows the widget in its panel; a closing viewer deletes the view (and the panel) before
    // its pipelines, a mode switch deletes the pipelines while the panel stays.
    using Factory = IRenderPipeline* (*)(IKernel*, OSG::NodeRecPtr, OSG::CameraRecPtr, OSG::BackgroundRecPtr);
    const std::pair<const char*, Factory> modes[] = {{"COLOR_MAPPING", &createRenderPipelineColorMapping},
                                                     {"HDR", &createRenderPipelineHDR}};
    for (const auto& [mode, factory] : modes) {
        SCOPED_TRACE(mode);
        // Both orders of destruction are run with a fresh panel and pipeline each time, since
        // either one may delete the widget and the other must not delete it again.
        for (bool panelFirst : {true, false}) {
            auto panel = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(panel.get());
            std::unique_ptr<IRenderPipeline> pipeline(factory(&kernel, scene, camera, background));
            ASSERT_NE(pipeline, nullptr);
            // QPointer becomes null when the widget is destroyed, whoever destroys it, so it can
            // be asked afterwards where a plain pointer would dangle.
            QPointer<QWidget> settings = pipeline->getSettingsWidget();
            ASSERT_FALSE(settings.isNull());
            // The layout is installed on the panel, so adding the widget makes the panel its
            // parent, and the panel's destructor will delete it.
            layout->addWidget(settings);
            ASSERT_EQ(settings->parentWidget(), panel.get());
            if (panelFirst) {
                panel.reset();
                EXPECT_TRUE(settings.isNull());
                // The pipeline has to notice that its widget is gone: it returns null here, and
                // its destructor on the next line must not touch the widget.
                EXPECT_EQ(pipeline->getSettingsWidget(), nullptr);
                pipeline.reset();
            } else {
                // removeWidget takes the widget out of the layout only; its parent is still the
                // panel. The panel stays alive, so it is the pipeline's destructor that deletes
                // the widget and thereby detaches it from the panel.
                layout->removeWidget(settings);
                pipeline.reset();
                EXPECT_TRUE(settings.isNull()) << "the pipeline deletes its widget";
                EXPECT_TRUE(panel->findChildren<QDialog*>().isEmpty());
            }
        }
    }
}

} // namespace
