// The G-buffer stage drawing a plane that faces the camera: its targets, read back, hold
// what the scene fixes (view-space normal, depth and position, the plane's colour); the
// define lines follow the targets; the presentation shows the targets as tiles inside
// the viewport; the G-buffer follows the viewport's size; odd settings are warned about
// and draw what they can.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGGBufferStage.h"
#include "OSGViewport.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

const Color3f PlaneColour(0.2f, 0.4f, 0.6f);

// The four floats of pixel (x, y) of a read-back RGBA float target.
Vec4f texel(const TextureObjChunk* texture, Int32 x, Int32 y)
{
    const Image*  image = texture->getImage();
    const Real32* p     = reinterpret_cast<const Real32*>(image->getData()) + (y * image->getWidth() + x) * 4;
    return Vec4f(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult near(const Vec4f& got, const Vec4f& expected, Real32 tolerance = 1e-3f)
{
    for(int i = 0; i < 4; ++i)
    {
        if(std::abs(got[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3] << ") is not (" << expected[0]
                   << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Fragment shader writing one colour per standard target, to tell the tiles apart.
const char* const TileColoursFS = "#version 120\n"
                                  "void main()\n"
                                  "{\n"
                                  "#ifdef VIEW_SPACE_POSITION_SLOT\n"
                                  "  gl_FragData[VIEW_SPACE_POSITION_SLOT] = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                  "#endif\n"
                                  "#ifdef VIEW_SPACE_DEPTH_SLOT\n"
                                  "  gl_FragData[VIEW_SPACE_DEPTH_SLOT] = vec4(0.0, 1.0, 0.0, 1.0);\n"
                                  "#endif\n"
                                  "#ifdef VIEW_SPACE_NORMAL_SLOT\n"
                                  "  gl_FragData[VIEW_SPACE_NORMAL_SLOT] = vec4(0.0, 0.0, 1.0, 1.0);\n"
                                  "#endif\n"
                                  "#ifdef LOCAL_SPACE_POSITION_SLOT\n"
                                  "  gl_FragData[LOCAL_SPACE_POSITION_SLOT] = vec4(1.0, 1.0, 0.0, 1.0);\n"
                                  "#endif\n"
                                  "#ifdef VERTEX_COLOR_SLOT\n"
                                  "  gl_FragData[VERTEX_COLOR_SLOT] = vec4(1.0, 0.0, 1.0, 1.0);\n"
                                  "#endif\n"
                                  "#ifdef USER_DEFINED_0_SLOT\n"
                                  "  gl_FragData[USER_DEFINED_0_SLOT] = vec4(7.0, -2.0, 0.5, 1.0);\n"
                                  "#endif\n"
                                  "}\n";

const std::vector<const char*> AllStandardTargets = {"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL",
                                                     "LOCAL_SPACE_POSITION", "VERTEX_COLOR"};

class GBufferStageGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        stage = GBufferStage::create();
        stage->initDefaultShaderProgramWithPath(VYR_SHADER_DIR);
        stageNode = makeNodeWith(stage.get());
        // The plane fills the middle of the view: the camera looks at it from (0, 0, 5).
        stageNode->addChild(makeUnlitQuad(PlaneColour, -1.f, -1.f, 1.f, 1.f));
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        RenderFixture::TearDown();
    }

    void useTileColourProgram()
    {
        ShaderProgramChunkRecPtr program  = ShaderProgramChunk::create();
        ShaderProgramRecPtr      vertex   = ShaderProgram::createVertexShader();
        ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
        vertex->setProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
        fragment->setProgram(TileColoursFS);
        program->addShader(vertex);
        program->addShader(fragment);
        stage->setShaderProgram(program);
    }

    void addStandardTargets(const std::vector<const char*>& names)
    {
        for(const char* name : names)
            ASSERT_TRUE(stage->addRenderTarget(name, "", 0)) << name;
    }

    GBufferStageRecPtr stage;
    NodeRecPtr         stageNode;
};

TEST_F(GBufferStageGLTest, TargetsHoldNormalDepthPositionAndColourOfAPlaneFacingTheCamera)
{
    addStandardTargets(
        {"VIEW_SPACE_NORMAL", "VIEW_SPACE_DEPTH", "VERTEX_COLOR", "VIEW_SPACE_POSITION", "LOCAL_SPACE_POSITION"});
    stage->setReadBack(true);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();

    TextureObjChunk* normal   = stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT");
    TextureObjChunk* depth    = stage->getTextureByDefine("VIEW_SPACE_DEPTH_SLOT");
    TextureObjChunk* colour   = stage->getTextureByDefine("VERTEX_COLOR_SLOT");
    TextureObjChunk* position = stage->getTextureByDefine("VIEW_SPACE_POSITION_SLOT");
    TextureObjChunk* local    = stage->getTextureByDefine("LOCAL_SPACE_POSITION_SLOT");
    for(TextureObjChunk* t : {normal, depth, colour, position, local})
    {
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->getImage()->hasData());
        EXPECT_EQ(t->getImage()->getWidth(), Size);
        EXPECT_EQ(t->getImage()->getHeight(), Size);
    }
    // The middle of the view sees the plane at (0, 0, 0), 5 in front of the camera.
    const Real32 expectedDepth = (5.f - 0.1f) / (100.f - 0.1f);
    EXPECT_TRUE(near(texel(normal, 32, 32), Vec4f(0.f, 0.f, 1.f, 0.f)));
    EXPECT_TRUE(near(texel(depth, 32, 32), Vec4f(expectedDepth, expectedDepth, expectedDepth, 1.f)));
    EXPECT_TRUE(near(texel(colour, 32, 32), Vec4f(0.2f, 0.4f, 0.6f, 1.f)));
    EXPECT_TRUE(near(texel(position, 32, 32), Vec4f(0.f, 0.f, -5.f, 1.f), 0.1f));
    EXPECT_TRUE(near(texel(local, 32, 32), Vec4f(0.f, 0.f, 0.f, 1.f), 0.1f));
    // A corner of the view misses the plane: the viewport's background cleared it.
    EXPECT_TRUE(near(texel(colour, 1, 1), Vec4f(0.2f, 0.2f, 0.2f, 1.f)));
    // Only the G-buffer was drawn: the window kept what it had (not the plane).
    EXPECT_FALSE(pixelIs(32, 32, 51, 102, 153));
}

TEST_F(GBufferStageGLTest, DefinesFollowTheTargetsWhenOneIsRemoved)
{
    useTileColourProgram();
    addStandardTargets({"VIEW_SPACE_NORMAL", "VIEW_SPACE_POSITION"});
    ASSERT_TRUE(stage->addRenderTarget("USER_DEFINED", "GL_RGBA32F", 0));
    stage->setReadBack(true);
    render();
    EXPECT_TRUE(near(texel(stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT"), 32, 32), Vec4f(0.f, 0.f, 1.f, 1.f)));
    // The user-defined define carries its blank, and the value reaches its target.
    TextureObjChunk* user = stage->getTextureByDefine("USER_DEFINED_0_SLOT ");
    EXPECT_TRUE(near(texel(user, 32, 32), Vec4f(7.f, -2.f, 0.5f, 1.f)));

    // Removing the first target renumbers the others; both get new textures.
    TextureObjChunk* oldPosition = stage->getTextureByDefine("VIEW_SPACE_POSITION_SLOT");
    ASSERT_TRUE(stage->removeRenderTargetByDefine("VIEW_SPACE_NORMAL_SLOT"));
    render();
    TextureObjChunk* position = stage->getTextureByDefine("VIEW_SPACE_POSITION_SLOT");
    EXPECT_NE(position, oldPosition);
    EXPECT_TRUE(near(texel(position, 32, 32), Vec4f(1.f, 0.f, 0.f, 1.f)));
    EXPECT_TRUE(near(texel(stage->getTextureByDefine("USER_DEFINED_0_SLOT "), 32, 32), Vec4f(7.f, -2.f, 0.5f, 1.f)));
}

TEST_F(GBufferStageGLTest, TheGBufferFollowsTheViewportSizeAndReadBackFollowsItsField)
{
    addStandardTargets({"VERTEX_COLOR"});
    stage->setReadBack(true);
    render();
    TextureObjChunk* colour = stage->getTextureByDefine("VERTEX_COLOR_SLOT");
    EXPECT_EQ(colour->getImage()->getWidth(), Size);

    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    render();
    EXPECT_EQ(stage->getTextureByDefine("VERTEX_COLOR_SLOT"), colour) << "resized, not made anew";
    EXPECT_EQ(colour->getImage()->getWidth(), Size / 2);
    EXPECT_EQ(colour->getImage()->getHeight(), Size);
    EXPECT_TRUE(near(texel(colour, 16, 32), Vec4f(0.2f, 0.4f, 0.6f, 1.f)));

    // Without read-back the image keeps what it had.
    stage->setReadBack(false);
    render();
    colour->getImage()->editData()[0] = 42;
    render();
    EXPECT_EQ(colour->getImage()->getData()[0], 42);
}

TEST_F(GBufferStageGLTest, ThePresentationShowsTheTargetsAsTilesWithBlackEmptyCells)
{
    useTileColourProgram();
    addStandardTargets(
        {"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL", "LOCAL_SPACE_POSITION", "VERTEX_COLOR"});
    stage->setUseOwnPostProcessingStage(false);
    stage->setReadBack(true);
    render();
    // Five targets: 4 x 2 tiles of 16 x 32 pixels, and G-buffer textures of that size.
    EXPECT_EQ(stage->getTextureByDefine("VERTEX_COLOR_SLOT")->getImage()->getWidth(), 16);
    EXPECT_EQ(stage->getTextureByDefine("VERTEX_COLOR_SLOT")->getImage()->getHeight(), 32);
    EXPECT_TRUE(pixelIs(8, 16, 255, 0, 0));
    EXPECT_TRUE(pixelIs(24, 16, 0, 255, 0));
    EXPECT_TRUE(pixelIs(40, 16, 0, 0, 255));
    EXPECT_TRUE(pixelIs(56, 16, 255, 255, 0));
    EXPECT_TRUE(pixelIs(8, 48, 255, 0, 255));
    EXPECT_TRUE(pixelIs(24, 48, 0, 0, 0));
    EXPECT_TRUE(pixelIs(56, 48, 0, 0, 0));
    // Around the plane each tile shows the cleared G-buffer.
    EXPECT_TRUE(pixelIs(3, 3, 51, 51, 51));
    // Frames: tile 0 is framed in the hue (0.5 / 5) of the colour circle, (1, 0.6, 0).
    EXPECT_TRUE(pixelIs(0, 16, 255, 153, 0, 12));
}

TEST_F(GBufferStageGLTest, TilesStayInsideAViewportAwayFromTheWindowsCorner)
{
    useTileColourProgram();
    addStandardTargets({"VIEW_SPACE_POSITION", "VIEW_SPACE_NORMAL"});
    stage->setUseOwnPostProcessingStage(false);
    // The stage's viewport is the right half of the window; a blue viewport holds the left.
    viewport->setSize(0.5f, 0.f, 1.f, 1.f);
    SolidBackgroundRecPtr blue = SolidBackground::create();
    blue->setColor(Color3f(0.f, 0.f, 1.f));
    ViewportRecPtr left = Viewport::create();
    left->setSize(0.f, 0.f, 0.5f, 1.f);
    NodeRecPtr empty = makeNodeWith(Group::create().get());
    left->setRoot(empty);
    left->setCamera(camera);
    left->setBackground(blue);
    window->addPort(left);
    render();
    // Two 16 x 64 tiles from x = 32.
    EXPECT_TRUE(pixelIs(40, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(56, 32, 0, 0, 255));
    EXPECT_TRUE(pixelIs(8, 32, 0, 0, 255));
    EXPECT_TRUE(pixelIs(24, 32, 0, 0, 255));
    // The frame of the right tile runs along the window's right edge.
    EXPECT_TRUE(pixelIs(63, 32, 128, 0, 255, 12));
}

TEST_F(GBufferStageGLTest, WithoutTargetsTheSubtreeIsDrawnAsUnderAGroup)
{
    stage->setUseOwnPostProcessingStage(false);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 51, 102, 153));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51));
}

TEST_F(GBufferStageGLTest, MoreTargetsThanTheContextWritesAreWarnedAboutAndLeftOut)
{
    useTileColourProgram();
    addStandardTargets(
        {"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL", "LOCAL_SPACE_POSITION", "VERTEX_COLOR"});
    GLint limit = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limit);
    for(Int32 i = 0; i < limit; ++i)
        ASSERT_TRUE(stage->addRenderTarget("USER_DEFINED", "GL_RGBA8", i));
    stage->setReadBack(true);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_EQ(log.count("the others are left out"), 1u);
    EXPECT_FALSE(log.contains("incomplete"));
    EXPECT_NE(stage->getTextureByDefine("USER_DEFINED_" + std::to_string(limit - 6) + "_SLOT "), nullptr);
    EXPECT_EQ(stage->getTextureByDefine("USER_DEFINED_" + std::to_string(limit - 1) + "_SLOT "), nullptr);
    EXPECT_TRUE(near(texel(stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT"), 32, 32), Vec4f(0.f, 0.f, 1.f, 1.f)));
    render();
    EXPECT_EQ(log.count("the others are left out"), 1u) << "said once";
}

TEST_F(GBufferStageGLTest, NothingIsWrittenToStandardOutput)
{
    addStandardTargets({"VERTEX_COLOR", "VIEW_SPACE_NORMAL"});
    stage->setUseOwnPostProcessingStage(false);
    ::testing::internal::CaptureStdout();
    render();
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    render();
    render();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
