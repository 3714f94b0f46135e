// The read-back stage draws its children as they are and turns the view-depth and colour
// textures of its fields into one world position and one colour per pixel, read back as
// floats: a plane at a known depth comes back at its world coordinates.
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGFboToPointCloudStage.h"
#include "OSGStagesmithMedia.h"

#include <cmath>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// A 2D texture of `width` x `height` texels made by `texel(x, y)` (grey floats or RGB).
TextureObjChunkTransitPtr floatTexture(int width, int height, int channels,
                                       const std::function<std::array<float, 3>(int, int)>& texel)
{
    std::vector<float> values;
    for(int y = 0; y < height; ++y)
        for(int x = 0; x < width; ++x)
        {
            const std::array<float, 3> v = texel(x, y);
            values.insert(values.end(), v.begin(), v.begin() + channels);
        }
    ImageRecPtr image = Image::create();
    image->set(channels == 1 ? Image::OSG_L_PF : Image::OSG_RGB_PF, width, height, 1, 1, 1, 0.0,
               reinterpret_cast<const UInt8*>(values.data()), Image::OSG_FLOAT32_IMAGEDATA);
    TextureObjChunkTransitPtr texture = TextureObjChunk::create();
    texture->setImage(image);
    texture->setInternalFormat(channels == 1 ? GL_LUMINANCE32F_ARB : GL_RGB32F);
    texture->setMinFilter(GL_NEAREST);
    texture->setMagFilter(GL_NEAREST);
    texture->setScale(false);
    return texture;
}

TextureObjChunkTransitPtr plainColour(float r, float g, float b)
{
    return floatTexture(64, 64, 3, [=](int, int) { return std::array<float, 3>{r, g, b}; });
}

class FboToPointCloudStageGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        stage = FboToPointCloudStage::create();
        stage->setDefaultShaderProgramPath(stagesmithShaderFolder());
        stageNode = makeNodeWith(stage.get());
        // A red quad in the upper right corner of the view, drawn as it is.
        stageNode->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 1.f, 1.f, 2.f, 2.f));
        root->addChild(stageNode);
    }

    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        StageFixture::TearDown();
    }

    // The view of a plane 5 units in front of the camera (world z = 0), nothing in the
    // top row; red on the left half, green on the right.
    void givePlaneInputs()
    {
        const float           planeDepth = (5.f - 0.1f) / (100.f - 0.1f);
        TextureObjChunkRecPtr depth      = floatTexture(Size, Size, 1, [=](int, int y) {
            return std::array<float, 3>{y == Size - 1 ? 1.f : planeDepth, 0.f, 0.f};
        });
        TextureObjChunkRecPtr colour     = floatTexture(Size, Size, 3, [](int x, int) {
            return x < Size / 2 ? std::array<float, 3>{1.f, 0.f, 0.f} : std::array<float, 3>{0.f, 1.f, 0.f};
        });
        stage->setViewDepthTexture(depth);
        stage->setColorTexture(colour);
    }

    // World x (or y) of the plane point seen through the centre of pixel `i`.
    static float planeCoordinate(int i)
    {
        return ((i + 0.5f) / (Size * 0.5f) - 1.f) * std::tan(0.7853982f * 0.5f) * 5.f;
    }

    const float* position(int x, int y) const { return stage->getWorldPositions() + (y * Size + x) * 3; }
    const float* colour(int x, int y) const { return stage->getColors() + (y * Size + x) * 3; }

    FboToPointCloudStageRecPtr stage;
    NodeRecPtr                 stageNode;
};

TEST_F(FboToPointCloudStageGLTest, APlaneAtAKnownDepthComesBackAtItsWorldCoordinates)
{
    givePlaneInputs();
    render();
    EXPECT_TRUE(pixelIs(56, 56, 255, 0, 0)) << "the children are drawn";
    ASSERT_EQ(stage->getNumPixels(), Size * Size);
    ASSERT_NE(stage->getWorldPositions(), nullptr);
    for(const auto& pixel : {std::make_pair(0, 0), std::make_pair(31, 40), std::make_pair(63, 5)})
    {
        SCOPED_TRACE(::testing::Message() << pixel.first << ", " << pixel.second);
        const float* p = position(pixel.first, pixel.second);
        // Outside 0..1 too: the read-back keeps floats.
        EXPECT_NEAR(p[0], planeCoordinate(pixel.first), 2e-3f);
        EXPECT_NEAR(p[1], planeCoordinate(pixel.second), 2e-3f);
        EXPECT_NEAR(p[2], 0.f, 2e-3f);
    }
    EXPECT_TRUE(std::isnan(position(10, Size - 1)[0])) << "a pixel that shows nothing";
    EXPECT_FLOAT_EQ(colour(10, 10)[0], 1.f);
    EXPECT_FLOAT_EQ(colour(10, 10)[1], 0.f);
    EXPECT_FLOAT_EQ(colour(50, 10)[1], 1.f);
}

TEST_F(FboToPointCloudStageGLTest, ANewColourTextureAloneIsTakenAtTheNextFrame)
{
    givePlaneInputs();
    render();
    TextureObjChunkRecPtr blue = plainColour(0.f, 0.f, 1.f);
    stage->setColorTexture(blue);
    render();
    EXPECT_FLOAT_EQ(colour(10, 10)[0], 0.f);
    EXPECT_FLOAT_EQ(colour(10, 10)[2], 1.f);
}

TEST_F(FboToPointCloudStageGLTest, WithoutBothInputsNothingIsReadBackAndTheChildrenStillDraw)
{
    TextureObjChunkRecPtr blue = plainColour(0.f, 0.f, 1.f);
    stage->setColorTexture(blue);
    render();
    EXPECT_EQ(stage->getNumPixels(), 0);
    EXPECT_EQ(stage->getWorldPositions(), nullptr);
    EXPECT_EQ(stage->getColors(), nullptr);
    EXPECT_TRUE(pixelIs(56, 56, 255, 0, 0));
}

TEST_F(FboToPointCloudStageGLTest, TheReadBackFollowsTheViewportSize)
{
    givePlaneInputs();
    render();
    EXPECT_EQ(stage->getNumPixels(), Size * Size);
    window->resize(48, 40);
    render();
    EXPECT_EQ(stage->getNumPixels(), 48 * 40);
}

} // namespace
