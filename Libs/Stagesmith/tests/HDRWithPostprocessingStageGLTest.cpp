// The HDR stage draws its subtree tone-mapped into the window (or its render target):
// values above 1 keep their order below 1, exposure brightens, the blur spreads light by
// its width, ambient occlusion darkens creases, gamma corrects, absColor shows negative
// values, combineBlend blends the picture by the scene's alpha (over a passive background or
// none the picture always goes over what the window held), and the scene's depth lands in the
// viewport's place. Buffers and programs are built once and rebuilt only when the size or
// a field that shapes them changes; every viewport has its own stage data and tone-mapping
// program.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"
#include "TempDir.h"

#include "OSGChunkMaterial.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGIntersectAction.h"
#include "OSGMaterialChunk.h"
#include "OSGPassiveBackground.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

const char* const ConstantVertex   = "#version 120\n"
                                     "void main() { gl_Position = ftransform(); }\n";
const char* const ConstantFragment = "#version 120\n"
                                     "uniform vec4 value;\n"
                                     "void main() { gl_FragColor = value; }\n";

// A material that draws exactly `value` (any size) with alpha `alpha`.
ChunkMaterialTransitPtr valueMaterial(Real32 value, Real32 alpha = 1.f)
{
    ChunkMaterialTransitPtr material = ChunkMaterial::create();
    MaterialChunkRecPtr     unlit    = MaterialChunk::create();
    unlit->setLit(false);
    SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
    program->setVertexProgram(ConstantVertex);
    program->setFragmentProgram(ConstantFragment);
    program->addUniformVariable("value", Vec4f(value, value, value, alpha));
    material->addChunk(unlit);
    material->addChunk(program);
    return material;
}

// A quad from (x0, y0) to (x1, y1) at depth z drawing `value`.
NodeTransitPtr valueQuad(Real32 value, float x0, float y0, float x1, float y1, float z = 0.f, Real32 alpha = 1.f)
{
    GeometryRecPtr      geo      = makeQuadGeo(x0, y0, x1, y1, z);
    ChunkMaterialRecPtr material = valueMaterial(value, alpha);
    geo->setMaterial(material);
    return makeNodeWith(geo.get());
}

// The grey level (red channel) of window pixel (x, y).
int grey(int x, int y)
{
    return readPixel(x, y)[0];
}

class HDRStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage = HDRWithPostprocessingStage::create();
        stage->setShaderPath(VYR_SHADER_DIR);
        stageNode = makeNodeWith(stage.get());
        root->addChild(stageNode);
        background->setColor(Color3f(0.f, 0.f, 0.f));
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    // Plain tone mapping: the whole picture mapped, no blur, no occlusion, gamma 1.
    void plainToneMapping()
    {
        stage->setEffectAmount(1.f);
        stage->setBlurAmount(0.f);
        stage->setGamma(1.f);
        stage->setAmbientOcclusion(false);
    }

    HDRWithPostprocessingStageData* dataOf(Viewport* port)
    {
        action->setViewarea(port);
        return action->getData<HDRWithPostprocessingStageData*>(stage->getDataSlotId());
    }

    HDRWithPostprocessingStageRecPtr stage;
    NodeRecPtr                       stageNode;
};

TEST_F(HDRStageGLTest, ValuesAboveOneKeepTheirOrderBelowOneAndExposureBrightens)
{
    plainToneMapping();
    stageNode->addChild(valueQuad(4.f, -2.f, -2.f, 0.f, 2.f));
    stageNode->addChild(valueQuad(2.f, 0.f, -2.f, 2.f, 2.f));

    SceneGraphLogCapture log(LOG_WARNING);
    int                  previousBright = -1, previousDim = -1;
    for(Real32 exposure : {0.1f, 0.2f, 0.4f, 0.8f})
    {
        SCOPED_TRACE(exposure);
        stage->setExposure(exposure);
        render();
        const int bright = grey(16, 32), dim = grey(48, 32);
        EXPECT_LT(bright, 250) << "4.0 is mapped below 1";
        EXPECT_GT(bright, dim) << "4.0 stays brighter than 2.0";
        EXPECT_GT(bright, previousBright);
        EXPECT_GT(dim, previousDim);
        previousBright = bright;
        previousDim    = dim;
    }
    osgLog().flushMessage();
    EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
    EXPECT_TRUE(seen.empty());
}

TEST_F(HDRStageGLTest, TheBlurSpreadsLightIntoTheNeighboursByItsWidth)
{
    plainToneMapping();
    stage->setBlurAmount(1.f);
    stage->setExposure(1.f);
    // A bright spot of about 6 x 6 pixels in the middle of a black picture.
    stageNode->addChild(valueQuad(50.f, -0.2f, -0.2f, 0.2f, 0.2f));

    // How far from the middle the light reaches, to the right and upwards.
    auto reach = [](bool up) {
        int d = 0;
        while(d < 31 && (up ? grey(32, 32 + d) : grey(32 + d, 32)) > 16)
            ++d;
        return d;
    };
    int previous = 0;
    for(Real32 width : {0.f, 2.f, 4.f, 8.f})
    {
        SCOPED_TRACE(width);
        stage->setBlurWidth(width);
        render();
        const int across = reach(false), up = reach(true);
        EXPECT_GT(across, previous) << "a wider blur reaches further";
        EXPECT_NEAR(up, across, 2) << "both directions are blurred alike";
        previous = across;
    }
    EXPECT_GE(previous, 15) << "the widest blur spreads light well past the spot";
}

TEST_F(HDRStageGLTest, AmbientOcclusionDarkensTheCornerAroundABox)
{
    // A floor at y = -1 meeting a wall at z = -1, a box standing in that corner; all mid
    // grey, shown as they are (no tone mapping) so only the occlusion changes the picture.
    stage->setEffectAmount(0.f);
    stage->setAmbientOcclusionRadius(0.1f);
    auto placed = [](NodeTransitPtr child, const Matrix& m) {
        TransformRecPtr place = Transform::create();
        place->setMatrix(m);
        NodeTransitPtr node = makeNodeWith(place.get());
        node->addChild(NodeRecPtr(child));
        return node;
    };
    Matrix lieDown, intoCorner;
    lieDown.setRotate(Quaternion(Vec3f(1.f, 0.f, 0.f), -1.5707963f)); // z = -1 becomes y = -1
    intoCorner.setTranslate(0.f, -0.5f, -0.5f);
    stageNode->addChild(placed(valueQuad(0.5f, -4.f, -3.f, 4.f, 1.f, -1.f), lieDown));
    stageNode->addChild(valueQuad(0.5f, -4.f, -1.f, 4.f, 4.f, -1.f));
    GeometryRecPtr      box         = makeBoxGeo(1.f, 1.f, 1.f, 1, 1, 1);
    ChunkMaterialRecPtr boxMaterial = valueMaterial(0.5f);
    box->setMaterial(boxMaterial);
    stageNode->addChild(placed(makeNodeWith(box.get()), intoCorner));

    auto picture = [this](bool occlusion) {
        stage->setAmbientOcclusion(occlusion);
        render();
        return readBGRA(Size, Size);
    };
    const std::vector<UInt8> open = picture(false), occluded = picture(true);
    auto                     darkening = [&](int x, int y) {
        return bgraPixel(open.data(), Size, x, y)[0] - bgraPixel(occluded.data(), Size, x, y)[0];
    };
    EXPECT_EQ(bgraPixel(open.data(), Size, 4, 20)[0], 128) << "without occlusion the crease is plain grey";
    EXPECT_GT(darkening(4, 20), 20) << "where floor meets wall";
    EXPECT_GT(darkening(32, 16), 40) << "at the foot of the box";
    EXPECT_GT(darkening(32, 32), 30) << "where the box meets the wall";
    EXPECT_LE(std::abs(darkening(4, 8)), 2) << "the open floor";
    EXPECT_LE(std::abs(darkening(32, 52)), 2) << "the open wall";
}

TEST_F(HDRStageGLTest, GammaAboveOneBrightensAndAbsColorShowsNegativeValues)
{
    // A quad of value v over the whole view, tone-mapped at exposure 1: 1 - exp(-v), then
    // gamma-corrected, raised to 1 / gamma. A negative value maps to black unless absColor
    // shows its absolute value.
    plainToneMapping();
    stage->setExposure(1.f);
    const struct Row
    {
        Real32 value;
        Real32 gamma;
        bool   absColor;
    } rows[] = {{1.f, 1.f, false},  {1.f, 2.f, false}, {1.f, 0.5f, false}, {1.f, 2.f, true},
                {-1.f, 2.f, false}, {-1.f, 2.f, true}, {-1.f, 0.5f, true}};
    for(const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << "value " << row.value << ", gamma " << row.gamma << (row.absColor ? ", absColor" : ""));
        while(stageNode->getNChildren() > 0)
            stageNode->subChild(0u);
        stageNode->addChild(valueQuad(row.value, -5.f, -5.f, 5.f, 5.f));
        stage->setGamma(row.gamma);
        stage->setAbsColor(row.absColor);
        render();
        const float shown  = row.value > 0.f || row.absColor ? std::fabs(row.value) : 0.f;
        const float mapped = std::pow(1.f - std::exp(-shown), 1.f / row.gamma);
        EXPECT_NEAR(grey(32, 32), 255.f * mapped, 3.f);
    }
}

TEST_F(HDRStageGLTest, CombineBlendBlendsThePictureByTheScenesAlpha)
{
    plainToneMapping();
    stage->setExposure(1.f);
    background->setColor(Color3f(0.f, 0.f, 1.f));
    background->setAlpha(0.f);
    stageNode->addChild(valueQuad(1.f, -5.f, -5.f, 0.f, 5.f));
    const int mapped = int(255.f * (1.f - std::exp(-1.f)) + 0.5f);

    render();
    EXPECT_TRUE(pixelIs(16, 32, mapped, mapped, mapped, 4));
    EXPECT_TRUE(pixelIs(48, 32, 0, 0, mapped, 4)) << "the tone-mapped background replaces what was there";

    stage->setCombineBlend(true);
    render();
    EXPECT_TRUE(pixelIs(16, 32, mapped, mapped, mapped, 4)) << "opaque scene";
    EXPECT_TRUE(pixelIs(48, 32, 0, 0, 255, 4)) << "transparent scene: what the window held stays";

    stage->setCombineBlend(false);
    render();
    EXPECT_TRUE(pixelIs(48, 32, 0, 0, mapped, 4));
}

// With a background that keeps what the window holds (as a view's later pipelines have), or none
// at all, the stage clears its own buffers and lays its picture over what earlier drawing left:
// the scene premultiplied by its alpha, or with combineBlend weighted by that alpha once more.
// What an earlier frame drew into the buffers never shows.
TEST_F(HDRStageGLTest, OverAPassiveBackgroundOrNoneThePictureGoesOverWhatTheWindowHeld)
{
    // An earlier viewport over the same area: blue, with a red quad on the right.
    background->setColor(Color3f(0.f, 0.f, 1.f));
    ViewportRecPtr earlier = Viewport::create();
    NodeRecPtr     red     = makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 0.7f, -5.f, 5.f, 5.f);
    earlier->setRoot(red);
    earlier->setCamera(camera);
    earlier->setBackground(background);
    window->insertPort(0, earlier);
    PassiveBackgroundRecPtr passive = PassiveBackground::create();
    passive->setClearFrameBufferObject(true);

    // From the left: an opaque quad of value 1, a half-transparent one, nothing.
    plainToneMapping();
    stage->setExposure(1.f);
    stageNode->addChild(valueQuad(1.f, -5.f, -5.f, -0.7f, 5.f));
    stageNode->addChild(valueQuad(1.f, -0.7f, -5.f, 0.7f, 5.f, 0.f, 0.5f));
    const int mapped = int(255.f * (1.f - std::exp(-1.f)) + 0.5f);

    for(OSG::Background* keeping :
        {static_cast<OSG::Background*>(passive.get()), static_cast<OSG::Background*>(nullptr)})
    {
        SCOPED_TRACE(keeping != nullptr ? "over a passive background" : "without a background");
        viewport->setBackground(keeping);
        stage->setCombineBlend(false);
        // A frame with scene on the right, then one without.
        NodeRecPtr gone = valueQuad(1.f, 0.7f, -5.f, 5.f, 5.f);
        stageNode->addChild(gone);
        render();
        stageNode->subChild(gone);
        render();
        EXPECT_TRUE(pixelIs(10, 32, mapped, mapped, mapped, 4)) << "opaque scene";
        EXPECT_TRUE(pixelIs(32, 32, mapped, mapped, 255, 4)) << "half-transparent scene, added";
        EXPECT_TRUE(pixelIs(54, 32, 255, 0, 0, 4)) << "no scene: what the earlier viewport drew";

        stage->setCombineBlend(true);
        render();
        EXPECT_TRUE(pixelIs(10, 32, mapped, mapped, mapped, 4));
        EXPECT_TRUE(pixelIs(32, 32, mapped / 2, mapped / 2, mapped / 2 + 128, 4)) << "half-transparent scene, weighted";
        EXPECT_TRUE(pixelIs(54, 32, 255, 0, 0, 4));
    }

    // The same stage over a background of its own replaces the picture again.
    viewport->setBackground(background);
    stage->setCombineBlend(false);
    render();
    EXPECT_TRUE(pixelIs(54, 32, 0, 0, mapped, 4)) << "the tone-mapped background";
}

TEST_F(HDRStageGLTest, TheScenesDepthLandsInTheViewportsPlaceAndTheBindingsAreRestored)
{
    viewport->setSize(0.5f, 0.f, 1.f, 1.f);
    stageNode->addChild(valueQuad(0.5f, -5.f, -5.f, 5.f, 5.f));
    glBindFramebuffer(GL_FRAMEBUFFER, window->getFramebufferId());
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    render();

    GLint readBinding = -1, drawBinding = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    EXPECT_EQ(GLuint(readBinding), window->getFramebufferId());
    EXPECT_EQ(GLuint(drawBinding), window->getFramebufferId());

    auto depth = [](int x, int y) {
        GLfloat d = -1.f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    // The quad at distance 5 with near 0.1 and far 100.
    const float quadDepth = (1.f / 0.1f - 1.f / 5.f) / (1.f / 0.1f - 1.f / 100.f);
    EXPECT_NEAR(depth(48, 32), quadDepth, 1e-3) << "inside the viewport";
    EXPECT_NEAR(depth(34, 60), quadDepth, 1e-3);
    EXPECT_FLOAT_EQ(depth(8, 32), 0.25f) << "left of the viewport nothing is copied";
    EXPECT_FLOAT_EQ(depth(30, 4), 0.25f);
}

TEST_F(HDRStageGLTest, IntoARenderTargetItWorksAtTheTargetsSizeAndAlsoShowsTheWindow)
{
    plainToneMapping();
    stage->setExposure(1.f);
    stageNode->addChild(valueQuad(2.f, -5.f, -5.f, 5.f, 5.f));
    FrameBufferObjectRecPtr target = readBackTarget(32);
    stage->setRenderTarget(target);
    stage->setUseExternalRenderTargetResolution(false);
    stage->setAlwaysUpdatedDefaultFramebuffer(false);
    render();

    EXPECT_TRUE(stage->getUseExternalRenderTargetResolution()) << "forced on by the traversal";
    EXPECT_TRUE(stage->getAlwaysUpdatedDefaultFramebuffer());
    HDRWithPostprocessingStageData* data = dataOf(viewport);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getSceneRenderTarget()->getWidth(), 32);
    EXPECT_EQ(data->getShrinkRenderTarget()->getWidth(), 16);
    EXPECT_EQ(data->getBlurRenderTarget()->getHeight(), 8);
    EXPECT_EQ(target->getWidth(), 32) << "the target keeps its size";

    const int mapped = int(255.f * (1.f - std::exp(-2.f)) + 0.5f);
    Image*    image  = targetImage(target);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->hasData());
    EXPECT_NEAR(imagePixel(image, 16, 16)[0], mapped, 4);
    EXPECT_NEAR(imagePixel(image, 2, 30)[0], mapped, 4);
    EXPECT_TRUE(pixelIs(40, 40, mapped, mapped, mapped, 4)) << "the window shows the picture too";
}

TEST_F(HDRStageGLTest, BuildsOnceAndRebuildsOnlyWhatAChangeShapes)
{
    plainToneMapping();
    stageNode->addChild(valueQuad(0.5f, -5.f, -5.f, 5.f, 5.f));
    render();
    HDRWithPostprocessingStageData* data = dataOf(viewport);
    ASSERT_NE(data, nullptr);
    SimpleSHLChunk* tonemap =
        dynamic_cast<SimpleSHLChunk*>(data->getToneMappingMaterial()->find(SimpleSHLChunk::getClassType()));
    ASSERT_NE(tonemap, nullptr);

    // Builds counted as commits that changed a program's text or a buffer's size.
    int  blurBuilds = 0, tonemapBuilds = 0, resizes = 0;
    auto count = [](FieldContainer* fc, BitVector mask, int& counter) {
        fc->addChangedFunctor(
            [mask, &counter](FieldContainer*, ConstFieldMaskArg which, UInt32) {
                if((which & mask) != 0)
                    ++counter;
            },
            "count");
    };
    count(data->getHBlurShader(), SimpleSHLChunk::FragmentProgramFieldMask, blurBuilds);
    count(data->getVBlurShader(), SimpleSHLChunk::FragmentProgramFieldMask, blurBuilds);
    count(tonemap, SimpleSHLChunk::FragmentShaderFieldMask, tonemapBuilds);
    count(data->getSceneRenderTarget(), FrameBufferObject::WidthFieldMask | FrameBufferObject::HeightFieldMask,
          resizes);

    for(int frame = 0; frame < 100; ++frame)
        render();
    EXPECT_EQ(blurBuilds, 0);
    EXPECT_EQ(tonemapBuilds, 0);
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(dataOf(viewport), data) << "the stage data stays";

    stage->setBlurWidth(5.f);
    render();
    render();
    EXPECT_EQ(blurBuilds, 2) << "both blur programs, once";

    stage->setExposure(3.f);
    stage->setGamma(0.7f);
    stage->setBufferFormat(GL_RGBA32F);
    render();
    EXPECT_EQ(blurBuilds + tonemapBuilds + resizes, 2) << "uniforms only; the format waits for a new stage data";

    window->resize(48, 40);
    render();
    render();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(blurBuilds, 4) << "the blur programs follow the size";
    EXPECT_EQ(data->getSceneRenderTarget()->getWidth(), 48);
    EXPECT_EQ(data->getBlurRenderTarget()->getHeight(), 10);
    EXPECT_EQ(data->getWidth(), 48);

    stage->setAmbientOcclusion(false);
    stage->setAbsColor(true);
    render();
    render();
    EXPECT_EQ(tonemapBuilds, 1) << "one build for both fields";
    EXPECT_EQ(tonemap->getFragmentShader(0)->getDefines(), "#version 120\n#define absColor\n");
}

TEST_F(HDRStageGLTest, EveryViewportHasItsOwnDataAndEveryProgramFollowsTheFields)
{
    plainToneMapping();
    stage->setAmbientOcclusion(true);
    stage->setExposure(1.f);
    stageNode->addChild(valueQuad(2.f, -5.f, -5.f, 5.f, 5.f));
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    ViewportRecPtr second = Viewport::create();
    second->setRoot(root);
    second->setCamera(camera);
    second->setBackground(background);
    second->setSize(0.5f, 0.f, 1.f, 1.f);
    window->addPort(second);
    render();

    HDRWithPostprocessingStageData* left  = dataOf(viewport);
    HDRWithPostprocessingStageData* right = dataOf(second);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(left, right);
    EXPECT_NE(left->getSceneRenderTarget(), right->getSceneRenderTarget());
    auto definesOf = [](HDRWithPostprocessingStageData* data) {
        auto* shader =
            dynamic_cast<SimpleSHLChunk*>(data->getToneMappingMaterial()->find(SimpleSHLChunk::getClassType()));
        return shader->getFragmentShader(0)->getDefines();
    };
    EXPECT_EQ(definesOf(left), "#version 120\n#define ssao\n");
    EXPECT_EQ(definesOf(right), "#version 120\n#define ssao\n");

    stage->setAmbientOcclusion(false);
    render();
    EXPECT_EQ(definesOf(left), "#version 120\n");
    EXPECT_EQ(definesOf(right), "#version 120\n");
    const int mapped = int(255.f * (1.f - std::exp(-2.f)) + 0.5f);
    EXPECT_TRUE(pixelIs(16, 32, mapped, mapped, mapped, 4));
    EXPECT_TRUE(pixelIs(48, 32, mapped, mapped, mapped, 4));
    window->subPortByObj(second);
}

TEST_F(HDRStageGLTest, ANewShaderPathIsReadAtTheNextBuildOfTheToneMapping)
{
    plainToneMapping();
    stage->setExposure(1.f);
    stageNode->addChild(valueQuad(2.f, -5.f, -5.f, 5.f, 5.f));
    render();
    const int mapped = int(255.f * (1.f - std::exp(-2.f)) + 0.5f);
    EXPECT_TRUE(pixelIs(32, 32, mapped, mapped, mapped, 4));

    // Another folder whose tone mapping paints green.
    const VyrTest::TempDir folder;
    folder.write("hdrStageFP.glsl", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    stage->setShaderPath(folder.str() + "/");
    render();
    EXPECT_TRUE(pixelIs(32, 32, mapped, mapped, mapped, 4)) << "the built program stays";

    stage->setAbsColor(true);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0)) << "built again from the new folder";
}

TEST_F(HDRStageGLTest, WithoutFrameBufferObjectsOrBlitsItSaysSoEveryFrameAndDrawsNothing)
{
    plainToneMapping();
    background->setColor(Color3f(0.f, 0.f, 1.f));
    stageNode->addChild(valueQuad(2.f, -5.f, -5.f, 5.f, 5.f));
    const std::pair<const char*, const char*> cases[] = {
        {"GL_EXT_framebuffer_object", "Framebuffer objects not supported on Window 0x"},
        {"GL_EXT_framebuffer_blit", "Framebuffer blit not supported on Window 0x"}};
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        Window::ignoreExtensions(c.first);
        SceneGraphLogCapture log(LOG_NOTICE);
        render();
        render();
        osgLog().flushMessage();
        EXPECT_EQ(log.count(c.second), 2u);
        EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255)) << "only the background";
        Window::resetIgnoredExtensions();
    }
}

TEST_F(HDRStageGLTest, WithoutACameraItStillDrawsAndOtherActionsSeeAGroup)
{
    plainToneMapping();
    stageNode->addChild(valueQuad(2.f, -5.f, -5.f, 5.f, 5.f));
    viewport->setCamera(nullptr);
    render();
    EXPECT_NE(dataOf(viewport), nullptr);

    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    EXPECT_EQ(stage->renderEnter(pick), Action::Continue);
    EXPECT_EQ(stage->renderLeave(pick), Action::Continue);
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
    EXPECT_FLOAT_EQ(pick->getHitT(), 5.f);
}

} // namespace
