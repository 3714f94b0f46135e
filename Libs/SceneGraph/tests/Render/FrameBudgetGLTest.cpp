// What a scene makes one frame do is bounded as a whole: stages past the frame's passes are
// drawn as plain groups, targets past its bytes (the window's pixels times the bytes a pixel;
// a texture counts each face and slice) or past the context's largest side, the object's or an
// attachment's, are not drawn into or allocated, programs past its builds wait for a later
// frame, and each is told once, naming the container and the budget; the next frame with room
// draws them.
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

// Builds stages and targets under the fixture's root and reads what the action's budget charged
// for them. Limits set through budget() stay in force over the following frames, while the spent
// amounts read after render() are those of the latest frame.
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
        // The child core gets a node of its own here, so one geometry can hang under several
        // stages, as the shared quad of the first test does. A null child leaves the stage node
        // empty.
        if(child != nullptr)
            node->addChild(makeNodeWith(child));
        return node;
    }

    // A frame-buffer object of width x height with one RGBA8 render buffer.
    static FrameBufferObjectTransitPtr target(UInt16 width, UInt16 height)
    {
        // The buffer is given no size of its own, so the object's size is what the budget counts;
        // the attachment cases below set one. RGBA8 takes 4 bytes a pixel, which is the factor 4
        // in the expected byte counts.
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
    // Two passes for three stages leave one stage over. The viewport's own partition is not
    // charged, which is why 3 partitions go with 2 passes spent.
    budget().setLimit(FrameBudget::Passes, 2);
    SceneGraphLogCapture log;
    render();
    EXPECT_EQ(action->getNumPartitions(), 3u) << "the viewport's and two stages'";
    EXPECT_EQ(budget().getSpent(FrameBudget::Passes), 2u);
    // This must be an ASSERT: the message of the next check reads pieces().front(), which needs at
    // least one captured piece.
    ASSERT_EQ(log.count("budget of 2 passes drawn"), 1u) << ::testing::PrintToString(log.pieces());
    // Passes go to the stages in the order they were added, so the last one, stage 2, finds none
    // left.
    EXPECT_TRUE(log.warned("SimpleStage \"stage 2\" is skipped in this frame")) << log.pieces().front();
    EXPECT_FALSE(pixelIs(Size / 2, Size / 2, 51, 51, 51)) << "its child is drawn all the same";
    // The same stage is over the limit again in this frame, yet the log must not grow.
    render();
    EXPECT_EQ(log.pieces().size(), 1u) << "told once";

    // With room for all three stages the count is 1 + 3 = 4 partitions.
    budget().setLimit(FrameBudget::Passes, 3);
    render();
    EXPECT_EQ(action->getNumPartitions(), 4u) << "skipped for that frame only";
}

TEST_F(FrameBudgetGLTest, TargetsPastTheBytesOfAFrameOrTheContextsSideAreNotDrawnInto)
{
    const UInt32 maxSide = window->getMaxTargetSide();
    ASSERT_GE(maxSide, 8192u) << "what every context the programs run on takes";
    // With zero bytes a pixel the window's size adds nothing, so the budget is exactly the minimum
    // of 1 MiB (1,048,576 bytes) whatever the window measures.
    budget().setTargetBytesPerPixel(0);
    budget().setMinTargetBytes(UInt64(1) << 20);

    // The sizes are stored in 16-bit fields, hence the cap at 65535. A context that takes 16384
    // gives 16385 here.
    const UInt32 pastTheContext = std::min(maxSide + 1, 65535u);
    // The limit is inclusive: 512 x 512 x 4 is 1,048,576 bytes and fits, while 513 rows make
    // 1,050,624 and do not. The targets one pixel wide or high stay far below 1 MiB, so only their
    // side can refuse them. The 65535 x 65535 target breaks both bounds, and the side is the one
    // reported.
    struct Case
    {
        const char* name;
        UInt32      width, height;
        bool        ownSize; // the render buffer's size (the object's is 16 x 16), else the object's
        const char* warning; // null: drawn into
    } cases[] = {
        {"fits", 256, 256, false, nullptr},
        {"exactly the budget", 512, 512, false, nullptr},
        {"one row past the budget", 512, 513, false, "budget of 1 MiB bytes of render targets"},
        {"wider than the context takes", pastTheContext, 1, false, "more than the context's largest target side"},
        {"the widest a field holds", 65535, 65535, false, "more than the context's largest target side"},
        {"an attachment of its own size", 512, 512, true, nullptr},
        {"an attachment wider than the context takes", pastTheContext, 1, true,
         "more than the context's largest target side"},
        {"an attachment taller than the context takes", 1, pastTheContext, true,
         "more than the context's largest target side"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameBufferObjectRecPtr fbo = c.ownSize ? target(16, 16) : target(UInt16(c.width), UInt16(c.height));
        if(c.ownSize)
        {
            // The buffer's own size takes the place of the object's 16 x 16, so the charge
            // expected below is 512 x 512 x 4 bytes and not 16 x 16 x 4.
            auto* colour = static_cast<RenderBuffer*>(fbo->getColorAttachments(0));
            colour->setWidth(UInt16(c.width));
            colour->setHeight(UInt16(c.height));
        }
        NodeRecPtr stage = stageOver(c.name, fbo, makeQuadGeo(-1.f, -1.f, 1.f, 1.f).get());
        root->addChild(stage);
        // A new capture for each case keeps the counts below free of messages from earlier cases.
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
            // A refused target must leave the budget untouched, not merely go undrawn.
            EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), 0u);
        }
        // The stage is taken out again so that the next case's frame charges its own target alone.
        root->subChild(stage);
        commitChanges();
    }
}

TEST_F(FrameBudgetGLTest, ATargetTextureThatDoesNotFitIsNeitherBoundNorAllocated)
{
    // A texture without pixels is a render target: 4096 x 4096 floats are 256 MiB.
    ImageRecPtr image = Image::create();
    // Four floats make 16 bytes a pixel, so 4096 x 4096 x 16 is 268,435,456 bytes, four times the
    // 64 MiB allowed below.
    image->set(Image::OSG_RGBA32F_PF, 4096, 4096, 1, 1, 1, 0.0, nullptr, Image::OSG_FLOAT32_IMAGEDATA, false);
    SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
    material->setImage(image);
    material->setLit(false);
    // Unlit pure green makes the fallback recognisable: without the texture the quad shows exactly
    // 0, 255, 0.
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

// The target bytes follow the window's pixels, width times height, past the budget's least.
TEST_F(FrameBudgetGLTest, TheTargetBytesOfAFrameAreThoseOfTheWindowsPixels)
{
    // The sides differ so that a budget computed from one side alone would show. 64 x 40 is 2560
    // pixels, and at 4 bytes each the frame may use 10,240 bytes.
    window->resize(64, 40);
    budget().setTargetBytesPerPixel(4);
    // A minimum of one byte lets the window's pixels decide the limit.
    budget().setMinTargetBytes(1);
    struct Case
    {
        const char* name;
        UInt16      height;
        bool        drawn;
    } cases[] = {
        {"a target of the window's size", 40, true},
        {"one row more", 41, false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At 40 rows the RGBA8 target costs 10,240 bytes, the whole budget; at 41 rows it would
        // cost 10,496 and is refused.
        FrameBufferObjectRecPtr fbo   = target(64, c.height);
        NodeRecPtr              stage = stageOver(c.name, fbo, makeQuadGeo(-1.f, -1.f, 1.f, 1.f).get());
        root->addChild(stage);
        SceneGraphLogCapture log;
        render();
        EXPECT_EQ(budget().getFramePixels(), 64u * 40u);
        EXPECT_EQ(budget().getFrameLimit(FrameBudget::TargetBytes), 64u * 40u * 4u);
        EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), c.drawn ? 64u * 40u * 4u : 0u);
        EXPECT_EQ(log.count("budget of 10240 bytes of render targets"), c.drawn ? 0u : 1u)
            << ::testing::PrintToString(log.pieces());
        root->subChild(stage);
        commitChanges();
    }
}

// A texture without pixels is charged for every layer it has: the six faces of a cube map, the
// slices of a 3D texture.
TEST_F(FrameBudgetGLTest, TargetTexturesAreChargedForEachFaceAndSlice)
{
    // The layers are depth times sides. At 32 x 32 x 4 = 4096 bytes a layer, the cases cost 4096,
    // 24,576 and 16,384 bytes. No limit is set here, so the test relies on the default budget
    // having room for them.
    struct Case
    {
        const char* name;
        Int32       depth, sides;
        UInt64      layers;
    } cases[] = {
        {"a 2D texture", 1, 1, 1},
        {"a cube map", 1, 6, 6},
        {"a 3D texture of 4 slices", 4, 1, 4},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageRecPtr image = Image::create();
        // The null data with the false after the type leaves the image without pixels, which makes
        // its texture a target; the last argument is the number of sides.
        ASSERT_TRUE(image->set(Image::OSG_RGBA_PF, 32, 32, c.depth, 1, 1, 0.0, nullptr, Image::OSG_UINT8_IMAGEDATA,
                               false, c.sides));
        SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
        material->setImage(image);
        material->setLit(false);
        GeometryRecPtr quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
        quad->setMaterial(material);
        NodeRecPtr node = makeNodeWith(quad.get());
        root->addChild(node);
        render();
        EXPECT_EQ(budget().getSpent(FrameBudget::TargetBytes), 32u * 32u * 4u * c.layers);
        root->subChild(node);
        commitChanges();
    }
}

TEST_F(FrameBudgetGLTest, ProgramsPastTheBuildsOfAFrameWaitForTheNextFrame)
{
    // Two quads whose programs draw them red; fixed function would draw them blue.
    for(float x : {-1.f, 0.f})
    {
        SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
        program->setVertexProgram("void main() { gl_Position = ftransform(); }\n");
        // The needless multiplication by 1.0 keeps the two sources different while the colour
        // stays the same, so the quads need two separate builds.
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
    // The samples lie on either side of the picture's middle, where the left quad (x from -1 to 0)
    // meets the right one (0 to 1).
    const bool leftRed  = pixelIs(3 * Size / 8, Size / 2, 255, 0, 0),
               rightRed = pixelIs(5 * Size / 8, Size / 2, 255, 0, 0);
    // Which program is built first is left open; the check asks only that exactly one quad is red.
    EXPECT_NE(leftRed, rightRed) << "one program built in the first frame";
    EXPECT_EQ(log.count("budget of 1 shader programs built"), 1u) << ::testing::PrintToString(log.pieces());
    render();
    EXPECT_TRUE(pixelIs(3 * Size / 8, Size / 2, 255, 0, 0));
    EXPECT_TRUE(pixelIs(5 * Size / 8, Size / 2, 255, 0, 0)) << "the other in the next";
    // The second frame pays for the program that had to wait, and the one built before is not
    // charged again.
    EXPECT_EQ(budget().getSpent(FrameBudget::Programs), 1u);
    render();
    EXPECT_EQ(budget().getSpent(FrameBudget::Programs), 0u) << "built programs cost nothing more";
}

} // namespace
