// Stages rendering into frame-buffer objects: the attachments read back what was drawn
// (a float attachment keeps values above 1), the picture is there for the partitions
// drawn after it, nested stages inherit the target, resizing follows; an incomplete
// object or a context without frame-buffer objects is logged and leaves the window as
// it was.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGChunkMaterial.h"
#include "OSGDepthClearBackground.h"
#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGRenderBuffer.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSimpleStage.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureEnvChunk.h"

#include <algorithm>

using namespace OSG;
using namespace OSGTest;

namespace
{

const char* const twoTargets = "#version 120\n"
                               "void main() {\n"
                               "  gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0);\n"
                               "  gl_FragData[1] = vec4(2.0, 0.5, -1.0, 1.0);\n"
                               "}\n";

TextureBufferTransitPtr textureBuffer(UInt32 pixelFormat, Int32 dataType, Int32 size)
{
    ImageRecPtr image = Image::create();
    image->set(pixelFormat, size, size, 1, 1, 1, 0.0, nullptr, dataType, false);
    TextureObjChunkRecPtr tex = TextureObjChunk::create();
    tex->setImage(image);
    tex->setMinFilter(GL_NEAREST);
    tex->setMagFilter(GL_NEAREST);
    TextureBufferTransitPtr buffer = TextureBuffer::create();
    buffer->setTexture(tex);
    buffer->setReadBack(true);
    return buffer;
}

const UInt8* bytePixel(const Image* image, Int32 x, Int32 y)
{
    return image->getData() + (y * image->getWidth() + x) * 4;
}

const Real32* floatPixel(const Image* image, Int32 x, Int32 y)
{
    return reinterpret_cast<const Real32*>(image->getData()) + (y * image->getWidth() + x) * 4;
}

class FrameBufferGLTest : public RenderFixture
{
  protected:
    static constexpr Int32 Target = 32;

    void SetUp() override
    {
        RenderFixture::SetUp();
        colors                   = textureBuffer(Image::OSG_RGBA_PF, Image::OSG_UINT8_IMAGEDATA, Target);
        floats                   = textureBuffer(Image::OSG_RGBA32F_PF, Image::OSG_FLOAT32_IMAGEDATA, Target);
        RenderBufferRecPtr depth = RenderBuffer::create();
        depth->setInternalFormat(GL_DEPTH_COMPONENT24);
        fbo = FrameBufferObject::create();
        fbo->setSize(Target, Target);
        fbo->setColorAttachment(colors, 0);
        fbo->setColorAttachment(floats, 1);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT1);
        fbo->setDepthAttachment(depth);
        fbo->setPostProcessOnDeactivate(true);

        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
        shl->setFragmentProgram(twoTargets);
        ChunkMaterialRecPtr material = ChunkMaterial::create();
        material->addChunk(shl);
        GeometryRecPtr quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
        quad->setMaterial(material);

        blue = SolidBackground::create();
        blue->setColor(Color3f(0.f, 0.f, 1.f));
        stage = SimpleStage::create();
        stage->setRenderTarget(fbo);
        stage->setCamera(camera);
        stage->setBackground(blue);
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(makeNodeWith(quad.get()));
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        blue      = nullptr;
        fbo       = nullptr;
        colors    = nullptr;
        floats    = nullptr;
        RenderFixture::TearDown();
    }

    Image* colorImage() const { return colors->getTexture()->getImage(); }
    Image* floatImage() const { return floats->getTexture()->getImage(); }

    TextureBufferRecPtr     colors, floats;
    FrameBufferObjectRecPtr fbo;
    SolidBackgroundRecPtr   blue;
    SimpleStageRecPtr       stage;
    NodeRecPtr              stageNode;
};

TEST_F(FrameBufferGLTest, AStageRendersIntoItsTargetAndTheAttachmentsReadBackWhatWasDrawn)
{
    render();
    ASSERT_TRUE(colorImage()->hasData());
    ASSERT_TRUE(floatImage()->hasData());
    const UInt8* centre = bytePixel(colorImage(), Target / 2, Target / 2);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    const UInt8* corner = bytePixel(colorImage(), 0, 0);
    EXPECT_EQ(corner[2], 255) << "the stage's background";
    const Real32* value = floatPixel(floatImage(), Target / 2, Target / 2);
    EXPECT_FLOAT_EQ(value[0], 2.f) << "a float attachment keeps values above 1";
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    EXPECT_FLOAT_EQ(value[2], -1.f);
    // Nothing of the stage reached the window.
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
}

TEST_F(FrameBufferGLTest, TheTargetsPictureIsReadyForPartitionsDrawnAfterIt)
{
    // A quad of the main scene textured with the stage's colour attachment.
    ChunkMaterialRecPtr   material = ChunkMaterial::create();
    TextureEnvChunkRecPtr env      = TextureEnvChunk::create();
    env->setEnvMode(GL_REPLACE);
    material->addChunk(colors->getTexture());
    material->addChunk(env);
    GeometryRecPtr screen = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    screen->setMaterial(material);
    root->addChild(makeNodeWith(screen.get()));
    render();
    render();
    // The screen quad shows the target: red in the middle, the stage's blue around it.
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(18, 18, 0, 0, 255));
}

TEST_F(FrameBufferGLTest, AReadBackKeepsToTheImagesOwnPixelLayout)
{
    // An RGB image behind a texture whose external format asks for RGBA: read back as
    // RGBA it would get a fourth more bytes than it holds.
    ImageRecPtr rgb = Image::create();
    rgb->set(Image::OSG_RGB_PF, Target, Target, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT8_IMAGEDATA, false);
    colors->getTexture()->setImage(rgb);
    colors->getTexture()->setExternalFormat(GL_RGBA);
    SceneGraphLogCapture log;
    render();
    render();
    EXPECT_EQ(log.count("external format"), 1u) << "said once";
    ASSERT_EQ(rgb->getSize(), UInt64(Target) * Target * 3);
    // Every pixel is the quad's red or the stage's blue, in RGB triples.
    Int32 red = 0, blue = 0;
    for(UInt64 i = 0; i < rgb->getSize(); i += 3)
    {
        const UInt8* p = rgb->getData() + i;
        red += p[0] == 255 && p[1] == 0 && p[2] == 0;
        blue += p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(red + blue, Target * Target);
}

// Size fields edited past the pixels (as a file or a field editor can leave them): the
// read-back writes nothing rather than past the image's memory.
TEST_F(FrameBufferGLTest, AReadBackNeverWritesPastTheImagesPixels)
{
    render();
    ASSERT_EQ(colorImage()->getSize(), UInt64(Target * Target * 4));
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    const UInt8                   pixel[] = {1, 2, 3, 4};
    colorImage()->set(Image::OSG_RGBA_PF, 1, 1, 1, 1, 1, 0.0, pixel);
    colorImage()->editSFWidth()->setValue(4096);
    colorImage()->editSFHeight()->setValue(4096);
    render();
    EXPECT_TRUE(log.warned("the pixel data holds 4 bytes where a 4096 x 4096"));
    ASSERT_EQ(colorImage()->getSize(), 4u);
    EXPECT_EQ(colorImage()->getMFPixel()->getValues(), std::vector<UInt8>({1, 2, 3, 4}));
}

TEST_F(FrameBufferGLTest, NestedStagesInheritTheTargetAndResizingFollows)
{
    // The outer stage clears depth only; an inner stage without a target of its own
    // draws into the outer target's left half (before the outer stage, which uses it).
    DepthClearBackgroundRecPtr depthOnly = DepthClearBackground::create();
    stage->setBackground(depthOnly);
    SolidBackgroundRecPtr green = SolidBackground::create();
    green->setColor(Color3f(0.f, 1.f, 0.f));
    SimpleStageRecPtr inner = SimpleStage::create();
    inner->setInheritedTarget(true);
    inner->setBackground(green);
    inner->setSize(0.f, 0.f, 0.5f, 1.f);
    stageNode->addChild(makeNodeWith(inner.get()));
    render();
    EXPECT_EQ(bytePixel(colorImage(), 2, 2)[1], 255) << "drawn into the inherited target";
    EXPECT_EQ(bytePixel(colorImage(), Target / 2, Target / 2)[0], 255) << "the outer stage's quad";
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "not into the window";

    fbo->resizeAll(16, 8);
    render();
    EXPECT_EQ(colorImage()->getWidth(), 16);
    EXPECT_EQ(colorImage()->getHeight(), 8);
    EXPECT_EQ(floatImage()->getWidth(), 16);
}

TEST_F(FrameBufferGLTest, AnIncompleteTargetOrAContextWithoutTargetsIsLoggedAndDrawsNothing)
{
    // No attachment at all: incomplete.
    FrameBufferObjectRecPtr empty = FrameBufferObject::create();
    empty->setSize(Target, Target);
    stage->setRenderTarget(empty);
    {
        SceneGraphLogCapture log;
        render();
        render();
        EXPECT_EQ(log.count("incomplete"), 1u) << "logged once";
    }
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the stage's background went nowhere";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    stage->setRenderTarget(fbo);
    Window::ignoreExtensions("GL_ARB_framebuffer_object");
    SceneGraphLogCapture log;
    render();
    EXPECT_EQ(log.count("GL_ARB_framebuffer_object"), 1u);
    EXPECT_FALSE(colorImage()->hasData()) << "nothing was drawn or read back";
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
}

} // namespace
