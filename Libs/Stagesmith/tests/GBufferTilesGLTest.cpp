// The tiles of a G-buffer presentation drawn into the window: each target's texture in
// its cell, black cells past the last target, hue frames, all placed in the viewport
// being drawn even when it does not start at the window's corner.
#include "GLTestSupport.h"

#include "OSGGBufferTiles.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

class GBufferTilesGLTest : public DrawEnvTest
{
  protected:
    void SetUp() override
    {
        DrawEnvTest::SetUp();
        shader = createGBufferTileShader();
    }

    void TearDown() override
    {
        materials.clear();
        shader = nullptr;
        DrawEnvTest::TearDown();
    }

    // A material showing a 4 x 4 rectangle texture of one colour.
    void addTarget(UInt8 r, UInt8 g, UInt8 b)
    {
        std::vector<UInt8> texels;
        for(int i = 0; i < 16; ++i)
            texels.insert(texels.end(), {r, g, b});
        ImageRecPtr image = Image::create();
        image->set(Image::OSG_RGB_PF, 4, 4, 1, 1, 1, 0.0, texels.data());
        TextureObjChunkRecPtr texture = TextureObjChunk::create();
        texture->setImage(image);
        texture->setTarget(GL_TEXTURE_RECTANGLE);
        texture->setMinFilter(GL_NEAREST);
        texture->setMagFilter(GL_NEAREST);
        texture->setWrapS(GL_CLAMP_TO_EDGE);
        texture->setWrapT(GL_CLAMP_TO_EDGE);
        materials.push_back(createGBufferTileMaterial(texture, shader));
    }

    void drawTiles(Int32 left, Int32 bottom, Int32 width, Int32 height)
    {
        commitChanges();
        env.setViewportDimension(left, bottom, left + width - 1, bottom + height - 1, false);
        std::vector<ChunkMaterial*> raw(materials.begin(), materials.end());
        drawGBufferTiles(&env, raw, computeGBufferGrid(UInt32(raw.size()), width, height, true), width, height, true);
    }

    SimpleSHLChunkRecPtr             shader;
    std::vector<ChunkMaterialRecPtr> materials;
};

TEST_F(GBufferTilesGLTest, TilesFillTheViewportColumnByColumnFromItsLowerLeftCorner)
{
    addTarget(255, 0, 0);
    addTarget(0, 255, 0);
    addTarget(255, 255, 0);
    addTarget(255, 0, 255);
    addTarget(0, 255, 255);
    // A 48 x 64 viewport 16 pixels right of the window's corner: 4 x 2 cells of 12 x 32.
    drawTiles(16, 0, 48, 64);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(pixelIs(16 + 6, 16, 255, 0, 0));
    EXPECT_TRUE(pixelIs(16 + 18, 16, 0, 255, 0));
    EXPECT_TRUE(pixelIs(16 + 30, 16, 255, 255, 0));
    EXPECT_TRUE(pixelIs(16 + 42, 16, 255, 0, 255));
    EXPECT_TRUE(pixelIs(16 + 6, 48, 0, 255, 255));
    // Cells past the last target are black.
    EXPECT_TRUE(pixelIs(16 + 18, 48, 0, 0, 0));
    EXPECT_TRUE(pixelIs(16 + 42, 48, 0, 0, 0));
    // Left of the viewport the window keeps its clear colour.
    EXPECT_TRUE(pixelIs(8, 16, 0, 0, 255));
    EXPECT_TRUE(pixelIs(8, 48, 0, 0, 255));
}

TEST_F(GBufferTilesGLTest, EachTileIsFramedInTheHueOfItsTarget)
{
    addTarget(255, 255, 255);
    addTarget(255, 255, 255);
    drawTiles(0, 0, 64, 64);
    // Two 32 x 64 tiles; the frames run one pixel inside each tile's border.
    EXPECT_TRUE(pixelIs(16, 32, 255, 255, 255));
    EXPECT_TRUE(pixelIs(0, 32, 128, 255, 0, 12));
    EXPECT_TRUE(pixelIs(16, 63, 128, 255, 0, 12));
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 255, 12));
    EXPECT_TRUE(pixelIs(63, 32, 128, 0, 255, 12));
    EXPECT_TRUE(pixelIs(48, 0, 128, 0, 255, 12));
}

TEST_F(GBufferTilesGLTest, NothingIsDrawnWithoutCells)
{
    drawTiles(0, 0, 64, 64);
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));
    drawGBufferTiles(nullptr, {}, GBufferGrid(), 64, 64, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
