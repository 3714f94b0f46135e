// The colour-lens stage renders its subtree into its G-buffer targets in one pass and,
// when it does not leave the G-buffer to the application, shows every target in a tile
// framed in the target's hue. The scene is the red quad in front of the fixture's camera
// (distance 5), whose near and far planes are 4 and 6: the depth target holds 0.5.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGColorLensStage.h"
#include "OSGPerspectiveCamera.h"
#include "OSGShaderProgramChunk.h"

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;
using Target = ColorLensStage::RenderTarget;

namespace
{

// Puts a stage node with the red quad beneath it under the fixture's root. Tests add their targets
// first and then render, since the G-buffer is laid out from the target list when a frame is
// drawn.
class ColorLensStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // The planes are set through the concrete camera class. With 4 and 6 around the quad's
        // distance of 5, depth becomes (5 - 4) / (6 - 4) = 0.5.
        auto* perspective = dynamic_cast<PerspectiveCamera*>(camera.get());
        perspective->setNear(4.f);
        perspective->setFar(6.f);
        stage = ColorLensStage::create();
        stage->setDefaultShaderProgramPath(VYR_SHADER_DIR);
        stage->setShaderProgram(nullptr); // the default program
        // With false the stage draws the tiles itself; a test that only wants to read the textures
        // sets it to true.
        stage->setUseOwnPostProcessingStage(false);
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(redQuad());
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        // The test's own references are dropped before the base fixture takes down what they were
        // used with.
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    // Adds targets with no format and index 0. A failing ASSERT in here ends only this helper, so
    // the calling test would carry on with a shorter list.
    void addTargets(std::initializer_list<const char*> names)
    {
        for(const char* name : names)
            ASSERT_TRUE(stage->addRenderTarget(Target::create(name, "", 0))) << name;
    }

    // The RGBA floats of a target's texture at (x, y), read from the GL texture.
    std::vector<float> texel(const std::string& define, int x, int y)
    {
        TextureObjChunk* texture = stage->getTextureByDefine(define);
        // An unknown define, or a target that is not built yet, gives an empty vector. Tests that
        // read several components assert the size first.
        if(texture == nullptr || texture->getImage() == nullptr)
            return {};
        const int          width = texture->getImage()->getWidth(), height = texture->getImage()->getHeight();
        std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
        glBindTexture(GL_TEXTURE_2D, window->getGLObjectId(texture->getGLId()));
        // Reads the whole texture level, so the buffer must hold width * height * 4 floats. The
        // cast above makes that product a size_t before it can overflow an int.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Rows are stored from the bottom up without gaps. In a texture 64 wide, (32, 32) starts
        // at float (32 * 64 + 32) * 4 = 8320.
        const float* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    ColorLensStageRecPtr stage;
    NodeRecPtr           stageNode;
};

TEST_F(ColorLensStageGLTest, TheTargetsHoldTheScenesViewSpaceValuesAndColour)
{
    stage->setUseOwnPostProcessingStage(true);
    addTargets({"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL", "COLOR"});
    render();

    EXPECT_EQ(stage->getGBuffer()->getWidth(), Size) << "the viewport's size";
    const std::vector<float> position = texel("VIEW_SPACE_POSITION_SLOT", 32, 32);
    ASSERT_EQ(position.size(), 4u);
    // The sample lies at the pixel's centre, not on the axis: 32.5 of 64 pixels is 0.015625 in
    // clip space, and times 5 * tan(22.5 degrees) that gives 0.0324.
    EXPECT_NEAR(position[0], 0.0324f, 1e-3f);
    // The camera looks along negative z, so a distance of 5 is a position of -5.
    EXPECT_NEAR(position[2], -5.f, 1e-3f);
    EXPECT_NEAR(texel("VIEW_SPACE_DEPTH_SLOT", 32, 32)[0], 0.5f, 1e-3f);
    EXPECT_NEAR(texel("VIEW_SPACE_NORMAL_SLOT", 32, 32)[2], 1.f, 1e-3f);
    const std::vector<float> color = texel("COLOR_SLOT", 32, 32);
    EXPECT_NEAR(color[0], 1.f, 1e-3f);
    EXPECT_NEAR(color[1], 0.f, 1e-3f);
    EXPECT_NEAR(texel("COLOR_SLOT", 1, 1)[0], 0.2f, 1e-3f) << "cleared by the viewport's background";
}

TEST_F(ColorLensStageGLTest, TheTilesShowEachTargetFramedInItsHue)
{
    addTargets({"VIEW_SPACE_DEPTH", "COLOR", "VIEW_SPACE_NORMAL"});
    render();

    // Three tiles of 21 pixels side by side, the G-buffer one tile large.
    EXPECT_EQ(stage->getGBuffer()->getWidth(), 21);
    EXPECT_EQ(stage->getGBuffer()->getHeight(), Size);
    // 0.5 * 255 is 127.5; the tolerance of 3 absorbs the rounding.
    EXPECT_TRUE(pixelIs(10, 32, 128, 128, 128, 3)) << "depth 0.5";
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0)) << "colour";
    EXPECT_TRUE(pixelIs(53, 32, 0, 0, 255)) << "view-space normal (0, 0, 1)";
    // Frames: hues 1/6, 1/2 and 5/6 of the circle.
    EXPECT_TRUE(pixelIs(10, 0, 255, 255, 0));
    EXPECT_TRUE(pixelIs(32, 0, 0, 255, 255));
    EXPECT_TRUE(pixelIs(53, 0, 255, 0, 255));
}

TEST_F(ColorLensStageGLTest, TheDepthUniformsFollowTheCameraEveryFrame)
{
    addTargets({"VIEW_SPACE_DEPTH"});
    render();
    EXPECT_TRUE(pixelIs(32, 32, 128, 128, 128, 3));

    // Only the camera changes, not the target list, so nothing causes a rebuild and the new plane
    // has to arrive through the uniforms: 0.2 * 255 = 51.
    dynamic_cast<PerspectiveCamera*>(camera.get())->setFar(9.f);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51, 3)) << "(5 - 4) / (9 - 4)";

    // A camera of the stage's own, twice as far away.
    TransformRecPtr farBeacon = Transform::create();
    Matrix          m;
    m.setTranslate(0.f, 0.f, 10.f);
    farBeacon->setMatrix(m);
    NodeRecPtr              beaconNode = makeNodeWith(farBeacon.get());
    PerspectiveCameraRecPtr own        = PerspectiveCamera::create();
    // The beacon gives the camera its place: z = 10 against the quad's z = 0, hence the distance
    // of 10 in the expected depth of 0.3.
    own->setBeacon(beaconNode);
    own->setFov(0.7853982f);
    own->setNear(7.f);
    own->setFar(17.f);
    root->addChild(beaconNode);
    // The stage's own camera now takes precedence over the viewport's for the subtree, both for
    // the view and for the depth range.
    stage->setCamera(own);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 77, 77, 77, 3)) << "(10 - 7) / (17 - 7)";
    // Twenty pixels below the centre the smaller quad no longer covers the pixel, so the
    // background's 0.2 shows, which is 51.
    EXPECT_TRUE(pixelIs(32, 12, 51, 51, 51, 3)) << "the quad looks half as large from there";
}

TEST_F(ColorLensStageGLTest, UserDefinedTargetsAreWrittenByTheApplicationsProgram)
{
    ShaderProgramRecPtr vertex = ShaderProgram::createVertexShader();
    vertex->setProgram("#version 120\nvoid main() { gl_FrontColor = gl_Color; gl_Position = ftransform(); }\n");
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    // The slot names are not declared in this source. It compiles only because the stage gives the
    // shader a define line for each target.
    fragment->setProgram("#version 120\nvoid main()\n{\n"
                         "    gl_FragData[COLOR_SLOT] = gl_Color;\n"
                         "    gl_FragData[USER_DEFINED_0_SLOT] = vec4(0.0, 1.0, 0.0, 1.0);\n}\n");
    ShaderProgramChunkRecPtr program = ShaderProgramChunk::create();
    program->addShader(vertex);
    program->addShader(fragment);
    stage->setShaderProgram(program);
    ASSERT_TRUE(stage->addRenderTarget(Target::create("COLOR", "", 0)));
    ASSERT_TRUE(stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", 0)));
    render();

    // Two targets make two tiles of 32 pixels, with their middles at x = 16 and x = 48.
    EXPECT_TRUE(pixelIs(16, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(48, 32, 0, 255, 0)) << "the user-defined target";
    // The trailing blank belongs to the define of a user-defined target; without it the lookup
    // finds nothing.
    TextureObjChunk* user = stage->getTextureByDefine("USER_DEFINED_0_SLOT ");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getImage()->getDataType(), Image::OSG_UINT8_IMAGEDATA);

    // Removing the target rebuilds the G-buffer and the defines at the next frame.
    ASSERT_TRUE(stage->removeRenderTargetByDefine("USER_DEFINED_0_SLOT "));
    stage->setShaderProgram(program); // the program loses its user-defined output
    fragment = ShaderProgram::createFragmentShader();
    // Once the target is removed its slot name is no longer defined, so the old fragment shader
    // would not compile. It is replaced before the next frame.
    fragment->setProgram("#version 120\nvoid main() { gl_FragData[COLOR_SLOT] = gl_Color; }\n");
    program->clearFragmentShaders();
    program->addShader(fragment);
    render();
    EXPECT_EQ(stage->getGBuffer()->getMFColorAttachments()->size(), 1u);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0)) << "one tile over the whole viewport";
    // The define lines are written anew from the remaining list, without the line of the removed
    // target.
    EXPECT_EQ(program->getFragmentShader(0)->getDefines(), "#define COLOR_SLOT 0\n");
}

TEST_F(ColorLensStageGLTest, MoreTargetsThanTheContextCanDrawIntoAreLeftOutWithAWarning)
{
    addTargets({"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL", "COLOR"});
    // Four standard targets and eight user-defined ones make twelve, the number the context's
    // limit is compared with.
    for(int index = 0; index < 8; ++index)
        ASSERT_TRUE(stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", index)));
    GLint limit = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limit);
    ASSERT_LT(limit, 12) << "the test needs a context with fewer draw buffers";

    SceneGraphLogCapture log(LOG_WARNING);
    render();
    osgLog().flushMessage();
    EXPECT_TRUE(log.warned("more render targets than the context can draw into at once"));
    // The list is cut to what fits, and the frame is still drawn. COLOR, fourth in the list, is
    // among the targets that stay.
    EXPECT_EQ(stage->getGBuffer()->getMFColorAttachments()->size(), static_cast<std::size_t>(limit));
    EXPECT_NE(stage->getTextureByDefine("COLOR_SLOT"), nullptr);
}

TEST_F(ColorLensStageGLTest, AGBufferGivenBeforeTheFirstFrameIsShownLikeItsOwn)
{
    // The application's frame buffer object arrives empty, so the stage has to attach its targets
    // and set the size just as it does for one it made.
    stage->setGBuffer(FrameBufferObjectRecPtr(FrameBufferObject::create()));
    addTargets({"COLOR"});
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the background of the G-buffer pass";
}

TEST_F(ColorLensStageGLTest, FiveTargetsMakeAGridOfFourColumnsAndTwoRows)
{
    addTargets({"VIEW_SPACE_POSITION", "VIEW_SPACE_DEPTH", "VIEW_SPACE_NORMAL", "COLOR"});
    ASSERT_TRUE(stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", 0)));
    render();
    // Each of the 4 by 2 cells is 64 / 4 = 16 wide and 64 / 2 = 32 high, and the G-buffer has the
    // size of one cell.
    EXPECT_EQ(stage->getGBuffer()->getWidth(), 16);
    EXPECT_EQ(stage->getGBuffer()->getHeight(), 32);
    EXPECT_TRUE(pixelIs(56, 48, 0, 0, 0)) << "the top right cell has no target";
    // The rows fill from the bottom: the first four targets take the lower row, and the fifth
    // starts the upper one at the left.
    EXPECT_TRUE(pixelIs(56, 16, 255, 0, 0)) << "colour, the fourth target";
}

TEST_F(ColorLensStageGLTest, AViewportAwayFromTheWindowsCornerFillsItsGBufferAndItsOwnTiles)
{
    // The right half of the window: columns 32 to 63, the full height.
    viewport->setSize(0.5f, 0.f, 1.f, 1.f);
    addTargets({"COLOR"});
    render();
    EXPECT_EQ(stage->getGBuffer()->getWidth(), 32);
    // Texel coordinates count from the G-buffer's own corner. Had its pass kept the viewport's
    // offset of 32, the scene would have landed outside a texture only 32 wide.
    const std::vector<float> nearLeft = texel("COLOR_SLOT", 3, 32);
    ASSERT_EQ(nearLeft.size(), 4u);
    EXPECT_NEAR(nearLeft[0], 1.f, 1e-3f) << "the scene fills the whole G-buffer";
    EXPECT_NEAR(nearLeft[1], 0.f, 1e-3f);
    // Window coordinates again: 48 is the middle of the viewport, and 34 below lies just inside
    // its left edge.
    EXPECT_TRUE(pixelIs(48, 32, 255, 0, 0)) << "the tile lies in the viewport";
    EXPECT_TRUE(pixelIs(34, 2, 51, 51, 51));
}

TEST_F(ColorLensStageGLTest, WithoutTargetsTheSubtreeIsRenderedAsBeneathAGroup)
{
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51));
    ASSERT_NE(stage->getGBuffer(), nullptr) << "made all the same";
    // The G-buffer exists but has no colour attachment, so the quad and background seen above were
    // drawn straight into the window.
    EXPECT_TRUE(stage->getGBuffer()->getMFColorAttachments()->empty());
}

} // namespace
