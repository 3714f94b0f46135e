// The instance selector stage draws its subtree once, in a forward partition of its own,
// with every object's program replaced by the instance-selector program (each object in
// its own colour, unlit), into its target or the window; its warnings name it.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGChunkMaterial.h"
#include "OSGInstanceSelectorStage.h"
#include "OSGIntersectAction.h"
#include "OSGSimpleSHLChunk.h"

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// The stage's program, as the partitions of each frame use it.
class SelectorProgram : public InstanceSelectorStage
{
  public:
    using InstanceSelectorStage::getInstanceShaderChunk;
};

class InstanceSelectorStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage     = InstanceSelectorStage::create();
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(programmedQuad());
        stageNode->addChild(probe("inside"));
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    // A red quad whose material also has a program of its own that draws green.
    static NodeTransitPtr programmedQuad()
    {
        NodeTransitPtr       node = makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f);
        SimpleSHLChunkRecPtr own  = SimpleSHLChunk::create();
        own->setVertexProgram("#version 330 compatibility\nvoid main() { gl_Position = ftransform(); }\n");
        own->setFragmentProgram("#version 330 compatibility\nout vec4 c;\nvoid main() { c = vec4(0, 1, 0, 1); }\n");
        auto* material = dynamic_cast<ChunkMaterial*>(dynamic_cast<Geometry*>(node->getCore())->getMaterial());
        material->addChunk(own);
        return node;
    }

    InstanceSelectorStageRecPtr stage;
    NodeRecPtr                  stageNode;
};

TEST_F(InstanceSelectorStageGLTest, EveryObjectIsDrawnWithTheSelectorProgramInAPartitionOfItsOwn)
{
    // Without the stage the quad's own program draws it green.
    root->subChild(stageNode);
    root->addChild(programmedQuad());
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    root->subChild(0u);
    root->addChild(stageNode);

    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0)) << "the selector program draws the object's own colour";
    const PartitionSeen& inside = seen["inside"];
    EXPECT_TRUE(inside.defaultDisabled);
    EXPECT_EQ(inside.background, background.get());
    EXPECT_TRUE(inside.foregrounds.empty());
    EXPECT_EQ(inside.width, Size);

    // Its fields change nothing that is drawn.
    stage->setShaderPath("/nowhere/");
    stage->setKNeighborhood(3);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
}

TEST_F(InstanceSelectorStageGLTest, TheProgramIsReadOnceAndKeptForEveryFrame)
{
    // Named through SelectorProgram, called on the stage itself (which is no SelectorProgram).
    const auto             chunkOf  = &SelectorProgram::getInstanceShaderChunk;
    InstanceSelectorStage* programs = stage.get();
    SimpleSHLChunkRecPtr   first    = (programs->*chunkOf)();
    render();
    render();
    EXPECT_EQ((programs->*chunkOf)(), first);
    EXPECT_FALSE(first->getVertexProgram().empty());
    EXPECT_FALSE(first->getFragmentProgram().empty());
    EXPECT_GE(first->getRefCount(), 2) << "the stage holds it while partitions use it";
}

TEST_F(InstanceSelectorStageGLTest, IntoAFrameBufferObjectThePartitionCoversAllOfIt)
{
    FrameBufferObjectRecPtr fbo = renderIntoTargetFromHalfViewport(stage);
    EXPECT_EQ(seen["inside"].target, fbo.get());
    EXPECT_EQ(seen["inside"].width, 32);
    Image* picture = targetImage(fbo);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->hasData());
    EXPECT_EQ(imagePixel(picture, 16, 16)[0], 255);
    EXPECT_EQ(imagePixel(picture, 16, 16)[1], 0);
}

TEST_F(InstanceSelectorStageGLTest, WithoutACameraItWarnsUnderItsOwnNameAndStillDraws)
{
    viewport->setCamera(nullptr);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    osgLog().flushMessage();
    EXPECT_EQ(log.count("InstanceSelectorStage::renderEnter: No camera!"), 2u);
    EXPECT_EQ(log.count("ForwardStage"), 0u);
    EXPECT_EQ(seen.count("inside"), 1u);
}

TEST_F(InstanceSelectorStageGLTest, OtherActionsSeeAPlainGroup)
{
    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    EXPECT_EQ(stage->renderEnter(pick), Action::Continue);
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
}

} // namespace
