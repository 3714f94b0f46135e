// The post-processing stage renders its subtree into its scene buffer and runs its chain
// of passes over it: each pass reads what its programs name, every pass but the last draws
// into its own buffer (from its origin, sized by its factors), the last into the viewport.
// Pass edits, format changes and new viewport sizes take effect at the next frame; nothing
// is built again otherwise.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGFieldHandle.h"
#include "OSGIntersectAction.h"
#include "OSGPostprocessingStage.h"

#include <string>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

const std::string PassVertex = "#version 120\n"
                               "void main()\n"
                               "{\n"
                               "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                               "    gl_Position    = ftransform();\n"
                               "}\n";

// A fragment program over `body`, which may use `uv`.
std::string fragment(const std::string& declarations, const std::string& body)
{
    return "#version 120\n" + declarations + "\nvoid main()\n{\n    vec2 uv = gl_TexCoord[0].st;\n    " + body +
           "\n}\n";
}

const std::string Invert = fragment("uniform sampler2D PostSceneColorTex;",
                                    "gl_FragColor = vec4(1.0 - texture2D(PostSceneColorTex, uv).rgb, 1.0);");
// The grey of pass 0's output; as the first pass PostPass0ColorTex is not bound and reads
// unit 0, where the scene colour is (named in this comment: PostSceneColorTex).
const std::string Grey = fragment("uniform sampler2D PostPass0ColorTex; // PostSceneColorTex",
                                  "float g = dot(texture2D(PostPass0ColorTex, uv).rgb, vec3(1.0 / 3.0));\n"
                                  "    gl_FragColor = vec4(g, g, g, 1.0);");
const std::string CopyScene =
    fragment("uniform sampler2D PostSceneColorTex;", "gl_FragColor = texture2D(PostSceneColorTex, uv);");
const std::string CopyPass0 =
    fragment("uniform sampler2D PostPass0ColorTex;", "gl_FragColor = texture2D(PostPass0ColorTex, uv);");
// Sizes and the camera's far distance as colour values.
const std::string ShowUniforms =
    fragment("uniform float PostPass0Width, PostPass0Height, PostCameraFar, PostFBOWidth;",
             "gl_FragColor = vec4(PostPass0Width, PostPass0Height, PostCameraFar, PostFBOWidth) / 255.0;");

class PostprocessingStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage     = PostprocessingStage::create();
        stageNode = makeNodeWith(stage.get());
        root->addChild(stageNode);
        background->setColor(Color3f(0.f, 0.f, 0.f));
        // White on the left, red on the right.
        stageNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), -5.f, -5.f, 0.f, 5.f));
        stageNode->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 0.f, -5.f, 5.f, 5.f));
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    PostprocessingStageData* data()
    {
        action->setViewarea(viewport);
        return action->getData<PostprocessingStageData*>(stage->getDataSlotId());
    }

    PostprocessingStageRecPtr stage;
    NodeRecPtr                stageNode;
};

TEST_F(PostprocessingStageGLTest, PassesRunInOrderAndAnErasedPassLeavesTheChainAtTheNextFrame)
{
    stage->addPass(PassVertex, Invert, Vec2f(1.f, 1.f));
    stage->addPass(PassVertex, Grey, Vec2f(1.f, 1.f));
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    // Inverted, then grey: white -> black -> 0, red -> cyan -> 2/3.
    EXPECT_TRUE(pixelIs(16, 32, 0, 0, 0));
    EXPECT_TRUE(pixelIs(48, 32, 170, 170, 170));
    ASSERT_NE(data(), nullptr);
    EXPECT_EQ(data()->getMFShaderMaterials()->size(), 2u);
    EXPECT_EQ(data()->getMFRenderTargets()->size(), 1u) << "the last pass draws into the viewport";

    stage->erasePass(0);
    render();
    // Grey of the scene: white -> 1, red -> 1/3.
    EXPECT_TRUE(pixelIs(16, 32, 255, 255, 255));
    EXPECT_TRUE(pixelIs(48, 32, 85, 85, 85));

    stage->insertPass(1, PassVertex, Invert, Vec2f(1.f, 1.f));
    render();
    // Grey, then inverted: white -> 1 -> 0, red -> 1/3 -> 2/3 (inverting the scene, as
    // the inverting pass reads the scene).
    EXPECT_TRUE(pixelIs(16, 32, 0, 0, 0));
    EXPECT_TRUE(pixelIs(48, 32, 0, 255, 255));
    osgLog().flushMessage();
    EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
}

TEST_F(PostprocessingStageGLTest, InAViewportAwayFromTheOriginEveryBufferHoldsItsWholePicture)
{
    viewport->setSize(0.5f, 0.f, 1.f, 1.f);
    stage->addPass(PassVertex, CopyScene, Vec2f(0.5f, 0.5f));
    stage->addPass(PassVertex, CopyPass0, Vec2f(1.f, 1.f));
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    render();
    // The viewport (x 32..63) shows the scene: its left half white, its right half red.
    EXPECT_TRUE(pixelIs(40, 32, 255, 255, 255));
    EXPECT_TRUE(pixelIs(56, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(40, 2, 255, 255, 255));
    EXPECT_TRUE(pixelIs(56, 61, 255, 0, 0));
    EXPECT_TRUE(pixelIs(16, 32, 0, 0, 255)) << "left of the viewport nothing is drawn";
}

TEST_F(PostprocessingStageGLTest, PassesReadSizesAndTheCameraAndFollowANewViewportSizeAtOnce)
{
    stage->addPass(PassVertex, CopyScene, Vec2f(0.5f, 0.25f));
    stage->addPass(PassVertex, ShowUniforms, Vec2f(1.f, 1.f));
    render();
    RGBA px = readPixel(32, 32);
    EXPECT_EQ(px[0], 32);
    EXPECT_EQ(px[1], 16);
    EXPECT_EQ(px[2], 100) << "the camera's far distance";
    EXPECT_EQ(px[3], 64) << "the last pass's frame buffer is the scene's, the viewport's size";

    window->resize(48, 40);
    render();
    px = readPixel(20, 20);
    EXPECT_EQ(px[0], 24) << "already in the first frame of the new size";
    EXPECT_EQ(px[1], 10);
    EXPECT_EQ(px[3], 48);
    ASSERT_NE(data(), nullptr);
    EXPECT_EQ(data()->getWidth(), 48);
    EXPECT_EQ(data()->getHeight(), 40);
    EXPECT_EQ(data()->getRenderTargets(0)->getWidth(), 24);

    // Without a camera the camera's values stay.
    viewport->setCamera(nullptr);
    render();
    EXPECT_EQ(readPixel(20, 20)[2], 100);
}

TEST_F(PostprocessingStageGLTest, ZeroSizeFactorsGiveOnePixelAndTexturesPastTheUnitsAreLeftOut)
{
    stage->addPass(PassVertex, CopyScene, Vec2f(0.f, 0.5f));
    stage->addPass(PassVertex, ShowUniforms, Vec2f(1.f, 1.f));
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    osgLog().flushMessage();
    EXPECT_TRUE(log.pieces().empty()) << "no empty frame buffer: " << log.pieces().front();
    EXPECT_EQ(readPixel(32, 32)[0], 1);
    EXPECT_EQ(readPixel(32, 32)[1], 32);

    // The last of 18 passes names the scene and all 17 outputs before it: 18 textures.
    stage->clearPasses();
    std::string names = "uniform sampler2D PostSceneColorTex;";
    for(int k = 0; k < 17; ++k)
    {
        stage->addPass(PassVertex, CopyScene, Vec2f(0.1f, 0.1f));
        names += " uniform sampler2D PostPass" + std::to_string(k) + "ColorTex;";
    }
    stage->addPass(PassVertex, fragment(names, "gl_FragColor = texture2D(PostSceneColorTex, uv);"), Vec2f(1.f, 1.f));
    SceneGraphLogCapture units(LOG_WARNING);
    render();
    osgLog().flushMessage();
    EXPECT_EQ(units.count("pass 17 names more textures than the 16 texture units there are"), 2u);
    EXPECT_EQ(units.count("PostPass15ColorTex is not bound"), 1u);
    EXPECT_EQ(units.count("PostPass16ColorTex is not bound"), 1u);
    EXPECT_EQ(units.pieces().size(), 2u) << "nothing else went wrong";
    EXPECT_TRUE(pixelIs(16, 32, 255, 255, 255));
}

TEST_F(PostprocessingStageGLTest, OnlyPassesWithAllThreeEntriesAreBuilt)
{
    render();
    ASSERT_NE(data(), nullptr);
    EXPECT_TRUE(data()->getMFShaderMaterials()->empty()) << "no passes: the scene only";
    EXPECT_TRUE(data()->getMFRenderTargets()->empty());

    stage->addPass(PassVertex, CopyScene, Vec2f(1.f, 1.f));
    stage->addPass(PassVertex, Invert, Vec2f(1.f, 1.f));
    auto fragments = std::dynamic_pointer_cast<EditMFieldHandle<MFString>>(stage->editField("FragmentShaders"));
    ASSERT_NE(fragments, nullptr);
    fragments->getField()->erase(fragments->getField()->begin() + 1);
    render();
    EXPECT_EQ(data()->getMFShaderMaterials()->size(), 1u);
    EXPECT_NE(stage->getPassShader(0), nullptr);
    EXPECT_EQ(stage->getPassShader(1), nullptr);
    EXPECT_TRUE(pixelIs(48, 32, 255, 0, 0)) << "the one pass, the last, copies the scene";
}

TEST_F(PostprocessingStageGLTest, BuildsOnceAndAgainOnlyForAnotherFormatOrOtherPrograms)
{
    stage->addPass(PassVertex, CopyScene, Vec2f(0.5f, 0.5f));
    stage->addPass(PassVertex, CopyPass0, Vec2f(1.f, 1.f));
    render();
    PostprocessingStageData* built  = data();
    FrameBufferObject*       target = stage->getRenderTarget();
    SimpleSHLChunk*          shader = stage->getPassShader(1);
    ASSERT_NE(built, nullptr);
    ASSERT_NE(target, nullptr);
    for(int frame = 0; frame < 100; ++frame)
        render();
    EXPECT_EQ(data(), built);
    EXPECT_EQ(stage->getRenderTarget(), target);
    EXPECT_EQ(stage->getPassShader(1), shader);

    // A size factor alone waits for the next build.
    auto sizes = std::dynamic_pointer_cast<EditMFieldHandle<MFVec2f>>(stage->editField("PassSizes"));
    ASSERT_NE(sizes, nullptr);
    (*sizes->getField())[0] = Vec2f(0.25f, 0.25f);
    render();
    EXPECT_EQ(data(), built);
    EXPECT_EQ(built->getRenderTargets(0)->getWidth(), 32);

    stage->setColorBufferFormat(GL_RGBA16F);
    render();
    ASSERT_NE(data(), built);
    EXPECT_NE(stage->getRenderTarget(), target);
    EXPECT_EQ(data()->getRenderTargets(0)->getWidth(), 16) << "the new build takes the new factor";
    auto* colour = dynamic_cast<TextureBuffer*>(stage->getRenderTarget()->getColorAttachments(0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getTexture()->getInternalFormat(), GLenum(GL_RGBA16F));
    EXPECT_TRUE(pixelIs(48, 32, 255, 0, 0));
}

TEST_F(PostprocessingStageGLTest, WithoutFrameBufferObjectsItSaysSoEveryFrameAndOtherActionsSeeAGroup)
{
    stage->addPass(PassVertex, Invert, Vec2f(1.f, 1.f));
    Window::ignoreExtensions("GL_ARB_depth_texture");
    SceneGraphLogCapture log(LOG_NOTICE);
    render();
    render();
    osgLog().flushMessage();
    EXPECT_EQ(log.count("Framebuffer objects not supported on Window 0x"), 2u);
    Window::resetIgnoredExtensions();

    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(-1.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
    EXPECT_FLOAT_EQ(pick->getHitT(), 5.f);
}

} // namespace
