// Each pipeline renders the scene it visits: the viewport's root is the pipeline's root, as in a
// render view. The scene is not under the viewport's root; it is reached only through the
// pipeline's visiting node, under the pipeline's traversal mask.

#include "PipelineTestKernel.h"

#include "GLTestSupport.h"
#include "OSGProbeForeground.h"
#include "RenderManager.h"
#include "RenderPipelineTesting.h"

#include <memory>

namespace {

using OSGTest::pixelIs;

class PipelineRenderGLTest : public OSGTest::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        scene = OSG::Node::create();
        scene->setCore(OSG::Group::create());
        green = OSG::SolidBackground::create();
        green->setColor(OSG::Color3f(0.f, 1.f, 0.f));
    }

    void TearDown() override
    {
        pipelines.clear();
        OSG::ProbeForeground::drawn.clear();
        scene = nullptr;
        green = nullptr;
        RenderFixture::TearDown();
    }

    // A pipeline of the mode over the scene, made the viewport's root.
    IRenderPipeline* show(const std::string& mode)
    {
        pipelines.emplace_back(manager.createRenderPipeline(mode, &kernel, scene, camera, green));
        IRenderPipeline* pipeline = pipelines.back().get();
        if (pipeline)
            viewport->setRoot(pipeline->getRoot());
        return pipeline;
    }

    PipelineTestKernel kernel;
    RenderManager manager;
    OSG::NodeRecPtr scene;
    OSG::SolidBackgroundRecPtr green;
    std::vector<std::unique_ptr<IRenderPipeline>> pipelines;
};

TEST_F(PipelineRenderGLTest, ForwardShowsTheSceneOverThePipelinesBackground)
{
    scene->addChild(OSGTest::redQuad());
    ASSERT_NE(show("FORWARD"), nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0)) << "the pipeline's background, not the viewport's grey";
}

TEST_F(PipelineRenderGLTest, TestingShowsTheSceneAndThenItsStagesForegrounds)
{
    scene->addChild(OSGTest::redQuad());
    IRenderPipeline* pipeline = show("TESTING");
    ASSERT_NE(pipeline, nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the viewport's background: the stage gets none of its own";

    OSG::ProbeForegroundRecPtr foreground = OSG::ProbeForeground::create();
    foreground->setColor(OSG::Color3f(0.f, 0.f, 1.f));
    static_cast<RenderPipelineTesting*>(pipeline)->getStage()->pushToForegrounds(foreground);
    render();
    EXPECT_EQ(OSG::ProbeForeground::drawn, std::vector<OSG::ProbeForeground*>{foreground});
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255)) << "the foreground is drawn over the scene";
}

TEST_F(PipelineRenderGLTest, TwoPipelinesOverOneSceneEachDrawOnlyTheNodesOfTheirMask)
{
    OSG::NodeRecPtr left = OSGTest::makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.8f, -0.5f, -0.2f, 0.5f);
    OSG::NodeRecPtr right = OSGTest::makeUnlitQuad(OSG::Color3f(0.f, 0.f, 1.f), 0.2f, -0.5f, 1.8f, 0.5f);
    scene->addChild(left);
    scene->addChild(right);
    IRenderPipeline* first = show("FORWARD");
    IRenderPipeline* second = show("FORWARD");
    ASSERT_TRUE(first && second);
    left->setTravMask(first->getTraversalMask());
    right->setTravMask(second->getTraversalMask());

    for (IRenderPipeline* pipeline : {first, second}) {
        viewport->setRoot(pipeline->getRoot());
        render();
        const bool isFirst = pipeline == first;
        EXPECT_EQ(pixelIs(16, 32, 255, 0, 0), isFirst) << pipeline->getTraversalMask();
        EXPECT_EQ(pixelIs(48, 32, 0, 0, 255), !isFirst) << pipeline->getTraversalMask();
    }
    EXPECT_EQ(scene->getParent(), nullptr) << "both visit the scene where it is";
}

} // namespace
