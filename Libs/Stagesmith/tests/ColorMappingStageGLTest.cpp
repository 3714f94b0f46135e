// The colour-mapping stage draws its subtree in false colours: one component of one
// vertex attribute, mapped through a one-dimensional colour map, with the scene's depth
// copied under the image. The scene is a plane filling the 64 x 64 view whose positions
// run from -h to h (h: half the view's height at the plane) and whose vertex colours run
// from 0 to 1, left to right; the colour map runs from blue to red.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGBackground.h"
#include "OSGBlendChunk.h"
#include "OSGColorMappingStage.h"
#include "OSGColorMappingStageData.h"
#include "OSGForwardStage.h"
#include "OSGGeoProperties.h"
#include "OSGIntersectAction.h"
#include "OSGPassiveBackground.h"
#include "OSGTileCameraDecorator.h"

#include <cmath>
#include <functional>
#include <set>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// Half the height of the view at z = 0 for the fixture's camera (z = 5, 45 degrees).
const float H = 5.f * std::tan(0.3926991f);

// A one-dimensional colour map of the given colours (bytes), linearly filtered.
TextureObjChunkTransitPtr makeColorMap(const std::vector<RGB>& colors)
{
    std::vector<UInt8> texels;
    for(const RGB& c : colors)
        texels.insert(texels.end(), {UInt8(c[0]), UInt8(c[1]), UInt8(c[2])});
    ImageRecPtr image = Image::create();
    image->set(Image::OSG_RGB_PF, Int32(colors.size()), 1, 1, 1, 1, 0.0, texels.data());
    TextureObjChunkTransitPtr map = TextureObjChunk::create();
    map->setImage(image);
    map->setMinFilter(GL_LINEAR);
    map->setMagFilter(GL_LINEAR);
    return map;
}

// The plane of the scene: positions -H..H, vertex colours with red 0 on the left and 1 on
// the right.
NodeTransitPtr makeRampPlane()
{
    GeometryRecPtr           geo    = makeQuadGeo(-H, -H, H, H);
    GeoColor3fPropertyRecPtr colors = GeoColor3fProperty::create();
    for(float red : {0.f, 1.f, 1.f, 0.f})
        colors->push_back(Color3f(red, 0.f, 0.f));
    geo->setColors(colors);
    return makeNodeWith(geo.get());
}

// The blue-to-red map's colour at t.
RGB rampColor(float t)
{
    return {int(std::lround(255.f * t)), 0, int(std::lround(255.f * (1.f - t)))};
}

class ColorMappingStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage = ColorMappingStage::create();
        stage->setShaderPath(VYR_SHADER_DIR);
        blueToRed = makeColorMap({{0, 0, 255}, {255, 0, 0}});
        stage->setColorMapTexture(blueToRed);
        mapPositionX();
        stageNode = makeNodeWith(stage.get());
        plane     = makeRampPlane();
        stageNode->addChild(plane);
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        stageNode = nullptr;
        plane     = nullptr;
        blueToRed = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    // Position x from -H to H covers the map.
    void mapPositionX()
    {
        stage->editSFColorMappedAttribute()->setValue("Position");
        stage->editSFColorMappedComponent()->setValue("x");
        stage->setColorMappingMin(-H);
        stage->setInvColorMappingSpan(1.f / (2.f * H));
    }

    // The stage data of `port` in the fixture's action.
    ColorMappingStageData* dataOf(Viewport* port)
    {
        action->setViewport(port);
        return action->getData<ColorMappingStageData*>(stage->getDataSlotId());
    }

    // Row y of the window, left to right.
    static std::vector<RGB> windowRow(int y)
    {
        const std::vector<UInt8> pixels = readBGRA(Size, Size);
        std::vector<RGB>         row;
        for(int x = 0; x < Size; ++x)
            row.push_back(bgraPixel(pixels.data(), Size, x, y));
        return row;
    }

    // Every pixel of row y within `tolerance` of the map at t = (x + 0.5) / 64.
    static ::testing::AssertionResult rowShowsRamp(int y, int tolerance = 4)
    {
        const std::vector<RGB> row = windowRow(y);
        for(int x = 0; x < Size; ++x)
        {
            const RGB expected = rampColor((x + 0.5f) / Size);
            if(!near(row[x], expected, tolerance))
                return ::testing::AssertionFailure()
                       << "pixel " << x << " is (" << row[x][0] << ", " << row[x][1] << ", " << row[x][2]
                       << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
        }
        return ::testing::AssertionSuccess();
    }

    void expectTilesMakeTheWholeImage(int imageWidth);

    ColorMappingStageRecPtr stage;
    TextureObjChunkRecPtr   blueToRed;
    NodeRecPtr              stageNode;
    NodeRecPtr              plane;
};

TEST_F(ColorMappingStageGLTest, APlaneShowsTheColourMapLeftToRightForPositionsAndVertexColours)
{
    struct Case
    {
        const char* attribute;
        float       min, invSpan;
    };
    for(const Case& c : {Case{"Position", -H, 1.f / (2.f * H)}, Case{"VertexColor", 0.f, 1.f}})
    {
        SCOPED_TRACE(c.attribute);
        stage->editSFColorMappedAttribute()->setValue(c.attribute);
        stage->setColorMappingMin(c.min);
        stage->setInvColorMappingSpan(c.invSpan);
        render();

        const std::vector<RGB> row = windowRow(32);
        EXPECT_TRUE(near(row.front(), {0, 0, 255}, 6)) << "blue end";
        EXPECT_TRUE(near(row.back(), {255, 0, 0}, 6)) << "red end";
        for(int x = 1; x < Size; ++x)
        {
            ASSERT_GE(row[x][0], row[x - 1][0]) << "red grows at " << x;
            ASSERT_LE(row[x][2], row[x - 1][2]) << "blue falls at " << x;
        }
        EXPECT_TRUE(rowShowsRamp(32));
        EXPECT_TRUE(rowShowsRamp(5)) << "the attribute does not depend on the height";
    }
}

TEST_F(ColorMappingStageGLTest, BandingShowsTheMapInFlatSteps)
{
    stage->setColorMappingBanding(true);
    stage->setColorMappingNumBands(4);
    render();

    // Four runs of one colour each, the colour of the map at the middle of the band.
    const std::vector<RGB> row = windowRow(32);
    std::vector<RGB>       runs{row.front()};
    for(const RGB& px : row)
    {
        if(!near(px, runs.back(), 2))
            runs.push_back(px);
    }
    ASSERT_EQ(runs.size(), 4u);
    for(int band = 0; band < 4; ++band)
        EXPECT_TRUE(near(runs[band], rampColor((band + 0.5f) / 4.f), 3)) << band;
    EXPECT_TRUE(near(row[15], runs[0], 0) && near(row[16], runs[1], 0)) << "steps at a quarter of the view";
}

TEST_F(ColorMappingStageGLTest, AnUnsupportedAttributeOrComponentFallsBackWithAWarning)
{
    stage->editSFColorMappedAttribute()->setValue("position");
    {
        SceneGraphLogCapture log(LOG_WARNING);
        render();
        render();
        osgLog().flushMessage();
        EXPECT_EQ(log.count("ColorMappingStage::rebuildGBufferShader: Unsupported color mapped attribute position. "
                            "Falling back to positioin."),
                  1u);
        EXPECT_EQ(log.count("Unsupported color mapped component"), 0u);
    }
    EXPECT_TRUE(rowShowsRamp(32)) << "positions are mapped";
    ASSERT_NE(stage->getGBufferProgram(), nullptr);
    const std::string& defines = stage->getGBufferProgram()->getFragmentShader(0)->getDefines();
    EXPECT_EQ(defines, "#version 120\n#define COLOR_MAPPED_ATTRIBUTE pos\n#define COLOR_MAPPED_COMPONENT x\n");
    EXPECT_EQ(stage->getColorMappedAttribute(), "position") << "the field keeps the caller's value";

    // Component z of the plane's positions is 0 everywhere: the middle of the map.
    stage->editSFColorMappedComponent()->setValue("xy");
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    osgLog().flushMessage();
    EXPECT_EQ(log.count("Unsupported color mapped component xy. Falling back to z."), 1u);
    EXPECT_TRUE(pixelIs(8, 32, 128, 0, 128, 3));
    EXPECT_TRUE(pixelIs(56, 32, 128, 0, 128, 3));
}

TEST_F(ColorMappingStageGLTest, ProgramsAreBuiltOnlyWhenAFieldThatShapesThemChanges)
{
    render();
    ColorMappingStageData* data = dataOf(viewport);
    ASSERT_NE(data, nullptr);
    ShaderProgramChunk* gBufferProgram = stage->getGBufferProgram();
    ShaderProgram*      mappingShader  = data->getColorMappingProgram()->getFragmentShader(0);
    ShaderProgram*      composeShader  = data->getComposeProgram()->getFragmentShader(0);
    ASSERT_NE(gBufferProgram, nullptr);

    // 100 frames, the range changing every other frame: no program is built again, and
    // the values still reach the colour-mapping program.
    std::set<const void*> programs;
    for(int frame = 0; frame < 100; ++frame)
    {
        stage->setColorMappingMin(frame % 2 == 0 ? -H : -3.f * H);
        render();
        programs.insert(stage->getGBufferProgram());
        programs.insert(data->getColorMappingProgram()->getFragmentShader(0));
        programs.insert(data->getComposeProgram()->getFragmentShader(0));
    }
    EXPECT_EQ(programs, (std::set<const void*>{gBufferProgram, mappingShader, composeShader}));
    EXPECT_TRUE(pixelIs(2, 32, 255, 0, 0, 6)) << "the last range, from -3h: the whole plane at the red end";
    stage->setColorMappingMin(-H);
    render();
    EXPECT_TRUE(rowShowsRamp(32));

    // A new attribute builds the G-buffer program once; the screen passes keep theirs.
    stage->editSFColorMappedAttribute()->setValue("VertexColor");
    stage->setColorMappingMin(0.f);
    stage->setInvColorMappingSpan(1.f);
    programs.clear();
    for(int frame = 0; frame < 5; ++frame)
    {
        render();
        programs.insert(stage->getGBufferProgram());
    }
    EXPECT_EQ(programs.size(), 1u);
    EXPECT_NE(*programs.begin(), gBufferProgram);
    EXPECT_EQ(data->getColorMappingProgram()->getFragmentShader(0), mappingShader);
    EXPECT_TRUE(rowShowsRamp(32));

    // Another shader folder rebuilds all three.
    stage->setShaderPath(std::string(VYR_SHADER_DIR) + "../shader/");
    render();
    EXPECT_NE(data->getColorMappingProgram()->getFragmentShader(0), mappingShader);
    EXPECT_NE(data->getComposeProgram()->getFragmentShader(0), composeShader);
    EXPECT_TRUE(rowShowsRamp(32));
}

TEST_F(ColorMappingStageGLTest, ReadBackHoldsTheLastFramesFloatValues)
{
    stage->setEnableReadBack(true);
    render();
    Image* positions = stage->getPositionsGBufferTexture()->getImage();
    Image* attribute = stage->getColorMappedAttributeGBufferTexture()->getImage();
    Image* scene     = stage->getSceneTexture()->getImage();
    ASSERT_TRUE(positions->hasData() && attribute->hasData() && scene->hasData());
    EXPECT_EQ(positions->getWidth(), Size);
    EXPECT_EQ(scene->getHeight(), Size);

    auto floats = [](const Image* image, int components, int x, int y) {
        return reinterpret_cast<const float*>(image->getData()) + (y * image->getWidth() + x) * components;
    };
    for(int x : {0, 20, 63})
    {
        for(int y : {0, 40})
        {
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            const float  worldX = -H + (x + 0.5f) / Size * 2.f * H;
            const float  worldY = -H + (y + 0.5f) / Size * 2.f * H;
            const float* p      = floats(positions, 4, x, y);
            EXPECT_NEAR(p[0], worldX, 1e-3f);
            EXPECT_NEAR(p[1], worldY, 1e-3f);
            EXPECT_NEAR(p[2], 0.f, 1e-4f);
            EXPECT_FLOAT_EQ(p[3], 0.f) << "covered, unlike the background's 1";
            EXPECT_NEAR(floats(attribute, 3, x, y)[0], worldX, 1e-3f);
            const float  t = (x + 0.5f) / Size;
            const float* c = floats(scene, 3, x, y);
            EXPECT_NEAR(c[0], t, 0.01f);
            EXPECT_NEAR(c[1], 0.f, 0.01f);
            EXPECT_NEAR(c[2], 1.f - t, 0.01f);
        }
    }

    // Switched off, the images keep what was read last.
    const float before = floats(scene, 3, 10, 10)[0];
    stage->setEnableReadBack(false);
    stage->setColorMappingMin(-3.f * H);
    render();
    EXPECT_FLOAT_EQ(floats(scene, 3, 10, 10)[0], before);
    EXPECT_FALSE(pixelIs(10, 10, int(255 * before), 0, int(255 * (1 - before)), 6)) << "while the window changed";
}

TEST_F(ColorMappingStageGLTest, EachViewportDrawsWithItsOwnBuffersAtItsOwnSize)
{
    // A tall viewport on the left half and a square one in the lower right quarter.
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    ViewportRecPtr second = Viewport::create();
    second->setRoot(root);
    second->setCamera(camera);
    second->setBackground(background);
    second->setSize(0.5f, 0.f, 1.f, 0.5f);
    window->addPort(second);
    render();

    ColorMappingStageData* tall   = dataOf(viewport);
    ColorMappingStageData* square = dataOf(second);
    ASSERT_NE(tall, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_NE(tall->getGBufferRenderTarget(), square->getGBufferRenderTarget());
    EXPECT_NE(tall->getSceneTarget(), square->getSceneTarget());
    EXPECT_NE(tall->getColorMappingProgram(), square->getColorMappingProgram());
    EXPECT_EQ(tall->getGBufferRenderTarget()->getWidth(), 32);
    EXPECT_EQ(tall->getGBufferRenderTarget()->getHeight(), 64);
    EXPECT_EQ(square->getGBufferRenderTarget()->getWidth(), 32);
    EXPECT_EQ(square->getGBufferRenderTarget()->getHeight(), 32);

    // Each shows the ramp for its own view: the tall one sees half the plane's width.
    for(int x : {0, 10, 31})
    {
        const float ndc = (x + 0.5f) / 32.f * 2.f - 1.f;
        EXPECT_TRUE(pixelIs(x, 40, rampColor(0.5f + 0.25f * ndc)[0], 0, rampColor(0.5f + 0.25f * ndc)[2], 5)) << x;
        EXPECT_TRUE(pixelIs(32 + x, 16, rampColor(0.5f + 0.5f * ndc)[0], 0, rampColor(0.5f + 0.5f * ndc)[2], 5)) << x;
    }
}

TEST_F(ColorMappingStageGLTest, TheScenesDepthIsCopiedSoLaterPassesDepthTestAgainstIt)
{
    // A forward stage after the colour-mapping stage draws a green quad behind the plane
    // on the left and one in front of it on the right.
    ForwardStageRecPtr later = ForwardStage::create();
    NodeRecPtr         front = makeNodeWith(later.get());
    front->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.5f, -0.5f, -0.5f, 0.5f, -1.f));
    front->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), 0.5f, -0.5f, 1.5f, 0.5f, 1.f));
    root->addChild(front);
    render();

    const int left = 32 - 12, right = 32 + 15;
    EXPECT_TRUE(pixelIs(left, 32, rampColor((left + 0.5f) / Size)[0], 0, rampColor((left + 0.5f) / Size)[2], 5))
        << "hidden behind the plane";
    EXPECT_TRUE(pixelIs(right, 32, 0, 255, 0)) << "in front of the plane";
}

TEST_F(ColorMappingStageGLTest, PixelsWithoutSceneShowTheBackground)
{
    stageNode->subChild(plane);
    stageNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), -1.f, -1.f, 1.f, 1.f));
    render();
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the viewport's grey";
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 127, 4)) << "position x 0 is the middle of the map";
}

// The G-buffer starts as the viewport's background and both passes replace what their target
// holds unless combineBlend blends them. With a background that keeps what the window holds (as a
// view's later pipelines have), or none at all, the stage clears its G-buffer itself, black with
// alpha 1, and lays its picture over what earlier drawing left.
TEST_F(ColorMappingStageGLTest, OverAPassiveBackgroundOrNoneThePictureGoesOverWhatTheWindowHeld)
{
    // The plane on the left half; an earlier viewport over the same area draws red on the right.
    plane->setCore(makeQuadGeo(-H, -H, 0.f, H));
    ViewportRecPtr earlier = Viewport::create();
    NodeRecPtr     red     = makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 0.f, -H, H, H);
    earlier->setRoot(red);
    earlier->setCamera(camera);
    earlier->setBackground(background);
    window->insertPort(0, earlier);
    PassiveBackgroundRecPtr passive = PassiveBackground::create();
    passive->setClearFrameBufferObject(true);
    stage->setEnableReadBack(true);

    struct Case
    {
        const char*      what;
        OSG::Background* clear;
        bool             combineBlend;
        RGB              right;       // where the plane is not
        float            gBufferGrey; // the G-buffer's positions there
    };
    const Case cases[] = {
        {"the viewport's background, replacing", background, false, {51, 51, 51}, 0.2f},
        {"the viewport's background, blending", background, true, {51, 51, 51}, 0.2f},
        {"over the window", passive, false, {255, 0, 0}, 0.f},
        {"over the window, blending", passive, true, {255, 0, 0}, 0.f},
        {"without a background", nullptr, false, {255, 0, 0}, 0.f},
        {"without a background, blending", nullptr, true, {255, 0, 0}, 0.f},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        viewport->setBackground(c.clear);
        stage->setCombineBlend(c.combineBlend);
        render();
        const RGB left = rampColor(10.5f / Size);
        EXPECT_TRUE(pixelIs(10, 32, left[0], left[1], left[2], 4)) << "the plane, colour-mapped";
        EXPECT_TRUE(pixelIs(54, 32, c.right[0], c.right[1], c.right[2], 4));
        const auto* positions =
            reinterpret_cast<const float*>(stage->getPositionsGBufferTexture()->getImage()->getData());
        const float* p = positions + (32 * Size + 54) * 4;
        EXPECT_NEAR(p[0], c.gBufferGrey, 0.01f);
        EXPECT_NEAR(p[2], c.gBufferGrey, 0.01f);
        EXPECT_FLOAT_EQ(p[3], 1.f) << "no scene there";
        // One blend chunk in both materials, blending as combineBlend says, or always over the window.
        ColorMappingStageData* data = dataOf(viewport);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getBlendChunk()->getIgnore(), !c.combineBlend && c.clear == background.get());
        EXPECT_EQ(data->getSceneComposeMaterial()->find(BlendChunk::getClassType()), data->getBlendChunk());
    }
}

TEST_F(ColorMappingStageGLTest, WithARenderTargetTheBuffersTakeItsSize)
{
    FrameBufferObjectRecPtr target = readBackTarget(32);
    stage->setRenderTarget(target);
    stage->setBufferFormat(GL_RGBA16F_ARB);
    render();

    ColorMappingStageData* data = dataOf(viewport);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getGBufferRenderTarget()->getWidth(), 32);
    EXPECT_EQ(data->getSceneTarget()->getHeight(), 32);
    EXPECT_EQ(stage->getBufferFormat(), GLenum(GL_RGBA32F_ARB)) << "building the data sets the float format";

    Image* picture = targetImage(target);
    ASSERT_TRUE(picture != nullptr && picture->hasData());
    for(int x : {0, 16, 31})
    {
        const RGB expected = rampColor((x + 0.5f) / 32.f);
        const RGB actual   = {imagePixel(picture, x, 16)[0], imagePixel(picture, x, 16)[1],
                              imagePixel(picture, x, 16)[2]};
        EXPECT_TRUE(near(actual, expected, 5)) << x;
    }

    // Another viewport size changes nothing.
    viewport->setSize(0.f, 0.f, 0.5f, 0.5f);
    render();
    EXPECT_EQ(data->getGBufferRenderTarget()->getWidth(), 32);
    EXPECT_EQ(data->getGBufferRenderTarget()->getHeight(), 32);
}

// An image of the view, twice as wide as high, in 96 x 96 tiles drawn into a render target,
// as a tiled screenshot takes it: the camera's frustum is the image's, so the plane (-H..H)
// covers the middle half of each row. Tiles reach beyond the image's right and top edges.
// Afterwards the viewport (the window's left half) draws into the window again.
void ColorMappingStageGLTest::expectTilesMakeTheWholeImage(int imageWidth)
{
    const int imageHeight = imageWidth / 2, tile = 96;

    FrameBufferObjectRecPtr   target = readBackTarget(tile);
    TileCameraDecoratorRecPtr tiles  = TileCameraDecorator::create();
    tiles->setDecoratee(camera);
    tiles->setFullSize(imageWidth, imageHeight);
    viewport->setCamera(tiles);
    stage->setRenderTarget(target);

    // Each tile is drawn once; rows near the bottom, in the middle and near the top.
    const int                     ys[] = {4, imageHeight / 2, imageHeight - 5};
    std::vector<std::vector<RGB>> rows(3);
    for(int left = 0; left < imageWidth; left += tile)
    {
        tiles->setSize(float(left) / imageWidth, 0.f, float(left + tile) / imageWidth, float(tile) / imageHeight);
        render();
        ColorMappingStageData* data = dataOf(viewport);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getGBufferRenderTarget()->getWidth(), tile);
        EXPECT_EQ(data->getGBufferRenderTarget()->getHeight(), tile);
        Image* picture = targetImage(target);
        ASSERT_TRUE(picture != nullptr && picture->hasData());
        for(int i = 0; i < 3; ++i)
            for(int x = 0; x < tile && left + x < imageWidth; ++x)
            {
                const UInt8* p = imagePixel(picture, x, ys[i]);
                rows[i].push_back({p[0], p[1], p[2]});
            }
    }
    for(int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(::testing::Message() << "image row " << ys[i]);
        const std::vector<RGB>& row = rows[i];
        ASSERT_EQ(row.size(), std::size_t(imageWidth));
        for(int x = 0; x < imageWidth; ++x)
        {
            // Position x at the pixel's centre on the plane; one pixel's width either side of
            // the plane's edges may go either way.
            const float positionX = ((x + 0.5f) / imageWidth * 2.f - 1.f) * 2.f * H;
            const float pixel     = 4.f * H / imageWidth;
            if(std::fabs(positionX) > H + pixel)
                EXPECT_TRUE(near(row[x], RGB{51, 51, 51}, 2)) << "background at " << x;
            else if(std::fabs(positionX) < H - pixel)
            {
                const RGB expected = rampColor((positionX + H) / (2.f * H));
                EXPECT_TRUE(near(row[x], expected, 5))
                    << "pixel " << x << " is (" << row[x][0] << ", " << row[x][1] << ", " << row[x][2]
                    << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
            }
        }
    }

    // The viewport (the window's left half) shows half the plane's width again.
    viewport->setCamera(camera);
    stage->setRenderTarget(nullptr);
    render();
    ColorMappingStageData* data = dataOf(viewport);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getGBufferRenderTarget()->getWidth(), Size / 2);
    EXPECT_EQ(data->getGBufferRenderTarget()->getHeight(), Size);
    EXPECT_EQ(data->getSceneTarget()->getWidth(), Size / 2);
    for(int x : {0, 10, 21, 31})
    {
        const float ndc  = (x + 0.5f) / 32.f * 2.f - 1.f;
        const RGB   ramp = rampColor(0.5f + 0.25f * ndc);
        EXPECT_TRUE(pixelIs(x, 40, ramp[0], 0, ramp[2], 5)) << "back in the window, " << x;
    }
}

TEST_F(ColorMappingStageGLTest, TilesOfATargetLargerThanTheWindowMakeTheWholeImage)
{
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    render(); // the viewport's buffers, built at its size first
    expectTilesMakeTheWholeImage(160);
}

TEST_F(ColorMappingStageGLTest, BuffersFirstBuiltForATargetFollowTheViewportAfterwards)
{
    // The viewport's first frame goes into the target, in one tile: its buffers are built
    // at the target's size, and the viewport's frames that follow must not keep that size.
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    expectTilesMakeTheWholeImage(80);
}

TEST_F(ColorMappingStageGLTest, AColourMapSetAfterTheDataExistsIsUsedOnTheNextFrame)
{
    render();
    TextureObjChunkRecPtr greenToYellow = makeColorMap({{0, 255, 0}, {255, 255, 0}});
    stage->setColorMapTexture(greenToYellow);
    render();
    EXPECT_TRUE(pixelIs(0, 32, 2, 255, 0, 5));
    EXPECT_TRUE(pixelIs(63, 32, 253, 255, 0, 5));
    stage->setColorMapTexture(nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 0)) << "no map, no colour";
}

TEST_F(ColorMappingStageGLTest, WithTheGBufferPassOffTheLastGBufferIsMappedAgain)
{
    render();
    stage->setUpdateGBuffer(false);
    stageNode->subChild(plane);
    stage->setColorMappingMin(-2.f * H); // position x -H now maps to the middle
    render();
    EXPECT_TRUE(pixelIs(0, 32, 128, 0, 127, 5)) << "the plane, from the kept G-buffer";
    EXPECT_TRUE(pixelIs(63, 32, 255, 0, 0, 5));
}

TEST_F(ColorMappingStageGLTest, WithoutTheGBufferPassFromTheStartNothingIsBuilt)
{
    stage->setUpdateGBuffer(false);
    render();
    EXPECT_EQ(dataOf(viewport), nullptr);
    EXPECT_EQ(stage->getGBufferProgram(), nullptr);
    EXPECT_EQ(stage->getSceneRenderTarget(), nullptr);
}

TEST_F(ColorMappingStageGLTest, EveryTraversalSetsTheTwoResolutionFlags)
{
    stage->setUseExternalRenderTargetResolution(false);
    stage->setAlwaysUpdatedDefaultFramebuffer(false);
    render();
    EXPECT_TRUE(stage->getUseExternalRenderTargetResolution());
    EXPECT_TRUE(stage->getAlwaysUpdatedDefaultFramebuffer());
}

TEST_F(ColorMappingStageGLTest, BuildingTheDataLeavesTheThreadsLocalFlagsAsTheyWere)
{
    const BitVector before = Thread::getCurrentLocalFlags();
    Thread::setCurrentLocalFlags(FCLocal::Cluster);
    render();
    EXPECT_EQ(Thread::getCurrentLocalFlags(), FCLocal::Cluster);
    ASSERT_NE(dataOf(viewport), nullptr);
    Thread::setCurrentLocalFlags(before);
}

TEST_F(ColorMappingStageGLTest, TheScreenPassesPutTheDepthTestBackAsTheyFoundIt)
{
    render();
    DrawEnv env;
    env.setWindow(window);
    env.setAction(action);
    action->setViewport(viewport);
    const std::pair<const char*, std::function<void()>> passes[] = {
        {"postProcess", [&] { stage->postProcess(&env); }},
        {"drawFullscreenFBO", [&] { stage->drawFullscreenFBO(&env); }}};
    for(const auto& pass : passes)
    {
        for(bool enabled : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << pass.first << " " << enabled);
            if(enabled)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            pass.second();
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), enabled ? GL_TRUE : GL_FALSE);
        }
    }
}

TEST_F(ColorMappingStageGLTest, OtherActionsSeeAPlainGroup)
{
    IntersectActionRefPtr pick = IntersectAction::create(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)));
    EXPECT_EQ(stage->renderEnter(pick), Action::Continue);
    EXPECT_EQ(stage->renderLeave(pick), Action::Skip);
    pick->apply(root);
    EXPECT_TRUE(pick->didHit());
}

} // namespace
