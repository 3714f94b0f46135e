// What a scene makes one frame do is bounded as a whole: stages past the frame's passes are
// drawn as plain groups, targets past its bytes (or past the context's largest side) are not
// drawn into or allocated, programs past its builds wait for a later frame, and each is told
// once, naming the container and the budget; the next frame with room draws them.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGName.h"
#include "OSGRenderBuffer.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSimpleStage.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTextureBuffer.h"
#include "OSGWindow.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

class FrameBudgetGLTest : public RenderFixture
{
  protected:
    // A stage drawing its child into `target` (or the window), named `name`.
    NodeRecPtr stageOver(const std::string& name, FrameBufferObject* target, NodeCore* child)
    {
        SimpleStageRecPtr stage = SimpleStage::create();
        stage->setCamera(camera);
        stage->setRenderTarget(target);
        setName(stage, name);
        NodeRecPtr node = makeNodeWith(stage.get());
        if(child != nullptr)
            node->addChild(makeNodeWith(child));
        return node;
    }

    // A frame-buffer object of width x height with one RGBA8 render buffer.
    static FrameBufferObjectTransitPtr target(UInt16 width, UInt16 height)
    {
        RenderBufferRecPtr colour = RenderBuffer::create();
        colour->setInternalFormat(GL_RGBA8);
        FrameBufferObjectTransitPtr fbo = FrameBufferObject::create();
        fbo->setSize(width, height);
        fbo->setColorAttachment(colour, 0);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
        return fbo;
    }

    FrameBudget& budget() { return action->getFrameBudget(); }
};

TEST_F(FrameBudgetGLTest, StagesPastThePassesOfAFrameAreDrawnAsGroupsUntilThereIsRoom)
{
    GeometryRecPtr quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    for(int i = 0; i < 3; ++i)
        root->addChild(stageOver("stage " + std::to_string(i), nullptr, quad));
    budget().setLimit(FrameBudget::Passes, 2);
    SceneGraphLogCapture log;
    render();
    EXPECT_EQ(action->getNumPartitions(), 3u) << "the viewport's and two stages'";
    EXPECT_EQ(budget().getSpent(FrameBudget::Passes), 2u);
    ASSERT_EQ(log.count("budget of 2 passes drawn"), 1u) << ::testing::PrintToString(log.pieces());
    EXPECT_TRUE(log.warned("SimpleStage \"stage 2\" is skipped in this frame")) << log.pieces().front();
    EXPECT_FALSE(pixelIs(Size / 2, Size / 2, 51, 51, 51)) << "its child is drawn all the same";
    render();
    EXPECT_EQ(log.pieces().size(), 1u) << "told once";

    budget().setLimit(FrameBudget::Passes, 3);
    render();
    EXPECT_EQ(action->getNumPartitions(), 4u) << "skipped for that frame only";
}

TEST_F(FrameBudgetGLTest, TargetsPastTheBytesOfAFrameOrTheContextsSideAreNotDrawnInto)
{
    const UInt32 maxSide = window->getMaxTargetSide();
    ASSERT_GE(maxSide, 8192u) << "what every context the programs run on takes";
    budget().setTargetBytesPerPixel(0);
    budget().setMinTargetBytes(UInt64(1) << 20);

    struct Case
    {
        const char* name;
        UInt32      width, height;
        const char* warning; // null: drawn into
    } cases[] = {
        {"fits", 256, 256, nullptr},
        {"exactly the budget", 512, 512, nullptr},
        {"one row past the budget", 512, 513, "budget of 1 MiB bytes of render targets"},
        {"wider than the context takes", std::min(maxSide + 1, 65535u), 1,
         "more than the context's largest target side"},
        {"the widest a field holds", 65535, 65535, "more than the context's largest target side"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameBufferObjectRecPtr fbo   = target(UInt16(c.width), UInt16(c.height));
        NodeRecPtr              stage = stageOver(c.name, fbo, makeQuadGeo(-1.f, -1.f, 1.f, 1.f).get());
        root->addChild(stage);
        SceneGraphLogCapture log;
        render();
        if(c.warning == nullptr)
        {
            EXPECT_TRUE(log.pieces().empty()) << ::testing::PrintToString(log.pieces());
            EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), UInt64(c.width) * c.height * 4);
        }
        else
        {
            EXPECT_EQ(log.count(c.warning), 1u) << ::testing::PrintToString(log.pieces());
            EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), 0u);
        }
        root->subChild(stage);
        commitChanges();
    }
}

TEST_F(FrameBudgetGLTest, ATargetTextureThatDoesNotFitIsNeitherBoundNorAllocated)
{
    // A texture without pixels is a render target: 4096 x 4096 floats are 256 MiB.
    ImageRecPtr image = Image::create();
    image->set(Image::OSG_RGBA32F_PF, 4096, 4096, 1, 1, 1, 0.0, nullptr, Image::OSG_FLOAT32_IMAGEDATA, false);
    SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
    material->setImage(image);
    material->setLit(false);
    material->setDiffuse(Color3f(0.f, 1.f, 0.f));
    GeometryRecPtr quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    quad->setMaterial(material);
    root->addChild(makeNodeWith(quad.get()));
    budget().setTargetBytesPerPixel(0);
    budget().setMinTargetBytes(UInt64(64) << 20);

    SceneGraphLogCapture log;
    render();
    EXPECT_EQ(log.count("budget of 64 MiB bytes of render targets"), 1u) << ::testing::PrintToString(log.pieces());
    EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 0, 255, 0)) << "drawn untextured";
    EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), 0u);
}

TEST_F(FrameBudgetGLTest, ProgramsPastTheBuildsOfAFrameWaitForTheNextFrame)
{
    // Two quads whose programs draw them red; fixed function would draw them blue.
    for(float x : {-1.f, 0.f})
    {
        SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
        program->setVertexProgram("void main() { gl_Position = ftransform(); }\n");
        program->setFragmentProgram(x < 0.f ? "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n"
                                            : "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0) * 1.0; }\n");
        SimpleMaterialRecPtr material = SimpleMaterial::create();
        material->setLit(false);
        material->setDiffuse(Color3f(0.f, 0.f, 1.f));
        material->addChunk(program);
        GeometryRecPtr quad = makeQuadGeo(x, -1.f, x + 1.f, 1.f);
        quad->setMaterial(material);
        root->addChild(makeNodeWith(quad.get()));
    }
    budget().setLimit(FrameBudget::Programs, 1);
    SceneGraphLogCapture log;
    render();
    const bool leftRed  = pixelIs(3 * Size / 8, Size / 2, 255, 0, 0),
               rightRed = pixelIs(5 * Size / 8, Size / 2, 255, 0, 0);
    EXPECT_NE(leftRed, rightRed) << "one program built in the first frame";
    EXPECT_EQ(log.count("budget of 1 shader programs built"), 1u) << ::testing::PrintToString(log.pieces());
    render();
    EXPECT_TRUE(pixelIs(3 * Size / 8, Size / 2, 255, 0, 0));
    EXPECT_TRUE(pixelIs(5 * Size / 8, Size / 2, 255, 0, 0)) << "the other in the next";
    EXPECT_EQ(budget().getSpent(FrameBudget::Programs), 1u);
    render();
    EXPECT_EQ(budget().getSpent(FrameBudget::Programs), 0u) << "built programs cost nothing more";
}

} // namespace
