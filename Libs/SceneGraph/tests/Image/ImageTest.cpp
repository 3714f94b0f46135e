// Images: setting format, size and data, the data layout of levels and frames, clipped
// sub-data copies. Image files are tested in ImageFileTest.cpp.
#include "OSGImage.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// The 18 source bytes count from 1 to 18, so the first and last byte show that the whole block
// arrived, in order.
TEST(Image, SetCopiesTheDataAndDerivesTheSizes)
{
    std::vector<UInt8> src(3 * 2 * 3);
    std::iota(src.begin(), src.end(), UInt8(1));
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGB_PF, 3, 2, 1, 1, 1, 0.0, src.data()));
    // Changed after the call: the image must still hold 1 here, which proves it has its own copy.
    src[0] = 200;

    EXPECT_EQ(image->getPixelFormat(), UInt32(GL_RGB));
    EXPECT_EQ(image->getDataType(), Int32(GL_UNSIGNED_BYTE));
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->getDepth(), 1);
    EXPECT_EQ(image->getDimension(), 2);
    EXPECT_EQ(image->getBpp(), 3);
    EXPECT_EQ(image->getComponents(), 3u);
    EXPECT_EQ(image->getSize(), 18u);
    ASSERT_NE(image->getData(), nullptr);
    EXPECT_EQ(image->getData()[0], 1);
    EXPECT_EQ(image->getData()[17], 18);
    EXPECT_FALSE(image->hasAlphaChannel());
}

// Bytes per pixel are usually components times type size, as 3 * 4 = 12 for float RGB. Depth with
// stencil is the exception: both share one 32-bit value, so it is 4 and not 8.
TEST(Image, FormatsAndTypesGiveTheirPixelSize)
{
    struct Case
    {
        UInt32 format;
        Int32  type;
        Int32  bpp;
    } cases[] = {
        {Image::OSG_BGRA_PF, Image::OSG_UINT8_IMAGEDATA, 4},
        {Image::OSG_RGB_PF, Image::OSG_FLOAT32_IMAGEDATA, 12},
        {Image::OSG_RGBA_PF, Image::OSG_FLOAT16_IMAGEDATA, 8},
        {Image::OSG_L_PF, Image::OSG_UINT16_IMAGEDATA, 2},
        {Image::OSG_DEPTH_STENCIL_PF, Image::OSG_UINT32_IMAGEDATA, 4},
        {Image::OSG_DEPTH_PF, Image::OSG_FLOAT32_IMAGEDATA, 4},
        {Image::OSG_RGBA32F_PF, Image::OSG_FLOAT32_IMAGEDATA, 16},
    };
    for(const Case& c : cases)
    {
        ImageRecPtr image = Image::create();
        ASSERT_TRUE(image->set(c.format, 2, 2, 1, 1, 1, 0.0, nullptr, c.type));
        EXPECT_EQ(image->getBpp(), c.bpp) << std::hex << c.format;
        // Four pixels in one level and one frame, with no padding between rows: float RGB gives 4
        // * 12 = 48 bytes.
        EXPECT_EQ(image->getSize(), UInt64(4 * c.bpp));
    }
    // The constants equal OpenGL's own enumerants, so changing one would break code that hands
    // them to GL directly.
    EXPECT_EQ(Image::OSG_DEPTH_STENCIL_PF, 0x84F9);
    EXPECT_EQ(Image::OSG_DEPTH_PF, 0x1902);
    EXPECT_EQ(Image::OSG_I_PF, 0x8049);
    EXPECT_EQ(Image::OSG_FLOAT32_IMAGEDATA, 0x1406);
}

// Readers hand their decoded pixels over without a copy; a block of the wrong size changes
// nothing.
TEST(Image, SetPixelsTakesTheBlockOver)
{
    // 4 x 3 pixels of four 16-bit components: 12 * 4 * 2 = 96 bytes, exactly what setPixels
    // demands below.
    std::vector<UInt8> block(4 * 3 * 4 * 2);
    std::iota(block.begin(), block.end(), UInt8(1));
    // Taken before the move. Moving a vector hands over its buffer, so finding the same address in
    // the image shows that nothing was copied.
    const UInt8* const pixels = block.data();
    ImageRecPtr        image  = Image::create();
    ASSERT_TRUE(image->setPixels(Image::OSG_RGBA_PF, 4, 3, std::move(block), Image::OSG_UINT16_IMAGEDATA));
    EXPECT_EQ(image->getData(), pixels);
    EXPECT_EQ(image->getSize(), 96u);
    EXPECT_EQ(image->getBpp(), 8);
    EXPECT_EQ(image->getDimension(), 2);
    EXPECT_TRUE(image->checkPixels());

    // RGB bytes for 4 x 3 pixels need 4 * 3 * 3 = 36. A block that is too large is refused like
    // one that is too small.
    std::vector<UInt8>   wrong(47);
    SceneGraphLogCapture log;
    EXPECT_FALSE(image->setPixels(Image::OSG_RGB_PF, 4, 3, std::move(wrong)));
    EXPECT_TRUE(log.contains("47 bytes given where a 4 x 3 image needs 36")) << ::testing::PrintToString(log.pieces());
    EXPECT_EQ(image->getPixelFormat(), UInt32(Image::OSG_RGBA_PF));
    EXPECT_EQ(image->getData(), pixels);
}

TEST(Image, WithoutMemoryThereIsNoData)
{
    ImageRecPtr image    = Image::create();
    const UInt8 pixel[4] = {1, 2, 3, 4};
    // The last argument turns allocation off. The 4 bytes of `pixel` are far fewer than the 64 *
    // 32 * 16 = 32768 the image would need, so the call must not read them as image data.
    ASSERT_TRUE(image->set(Image::OSG_RGBA_PF, 64, 32, 1, 1, 1, 0.0, pixel, Image::OSG_FLOAT32_IMAGEDATA, false));
    EXPECT_FALSE(image->hasData());
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getWidth(), 64);
    // The area lies inside the image, so the missing memory is the only reason to refuse.
    EXPECT_FALSE(image->setSubData(0, 0, 0, 1, 1, 1, pixel));

    // A new size keeps the image without memory.
    EXPECT_TRUE(image->setWidth(128));
    EXPECT_EQ(image->getWidth(), 128);
    EXPECT_FALSE(image->hasData());
}

TEST(Image, BadArgumentsChangeNothing)
{
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGB_PF, 2, 2));
    // Capturing starts after the valid call, so the count below covers just the four bad ones, one
    // message each: unknown format, unknown type, zero height and negative width.
    SceneGraphLogCapture log;
    EXPECT_FALSE(image->set(0x1234, 4, 4));
    EXPECT_FALSE(image->set(Image::OSG_RGB_PF, 4, 4, 1, 1, 1, 0.0, nullptr, 0x1234));
    EXPECT_FALSE(image->set(Image::OSG_RGB_PF, 4, 0));
    EXPECT_FALSE(image->set(Image::OSG_RGB_PF, -1, 4));
    EXPECT_EQ(log.pieces().size(), 4u);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getPixelFormat(), UInt32(GL_RGB));
    // 2 * 2 * 3 bytes, the size from before the refused calls.
    EXPECT_EQ(image->getSize(), 12u);
}

TEST(Image, SizesNoMemoryHoldsChangeNothing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Beyond what a vector can address. The sanitizers end the process on a request beyond any
    // address space instead of throwing, so that size is left to the plain build.
    const Int32 sides[] = {0x7FFFFFFF};
#else
    // Beyond what a vector can address, and within it but beyond any address space.
    const Int32 sides[] = {0x7FFFFFFF, 1 << 23};
#endif
    // With four bytes per pixel the smaller side asks for 2^23 * 2^23 * 4 = 2^48 bytes, which a
    // vector accepts as a size but the allocation cannot deliver. The two sides thus fail at
    // different points.
    for(const Int32 side : sides)
    {
        SCOPED_TRACE(side);
        ImageRecPtr image    = Image::create();
        const UInt8 pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ASSERT_TRUE(image->set(Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, pixels));
        SceneGraphLogCapture log;
        EXPECT_FALSE(image->set(Image::OSG_RGBA_PF, side, side));
        // This goes through the size alone and keeps the RGB format, so it checks that a failed
        // resize is undone as well as a failed set.
        EXPECT_FALSE(image->setSize(side, side));
        EXPECT_TRUE(log.contains("do not fit into memory"));
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 2);
        EXPECT_EQ(image->getPixelFormat(), UInt32(GL_RGB));
        ASSERT_EQ(image->getSize(), 12u);
        EXPECT_EQ(std::vector<UInt8>(image->getData(), image->getData() + 12), std::vector<UInt8>(pixels, pixels + 12));
    }
}

// Each setter changes one property and keeps the others, so the size follows step by step: 60
// bytes for 5 x 3 RGBA, 240 as floats, and 60 again with a single float per pixel.
TEST(Image, SizeSettersReallocate)
{
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGBA_PF, 2, 2));
    EXPECT_TRUE(image->setWidth(5));
    EXPECT_TRUE(image->setHeight(3));
    EXPECT_EQ(image->getSize(), 5u * 3u * 4u);
    EXPECT_TRUE(image->setDataType(Image::OSG_FLOAT32_IMAGEDATA));
    EXPECT_EQ(image->getSize(), 5u * 3u * 16u);
    EXPECT_TRUE(image->setPixelFormat(Image::OSG_L_PF));
    EXPECT_EQ(image->getSize(), 5u * 3u * 4u);
}

TEST(Image, LevelsFramesAndSidesFollowEachOther)
{
    ImageRecPtr image = Image::create();
    // 4x4 with 3 levels (4x4, 2x2, 1x1), 2 frames, 1 byte per pixel.
    ASSERT_TRUE(image->set(Image::OSG_L_PF, 4, 4, 1, 3, 2));
    EXPECT_EQ(image->getLevelSize(0), 16u);
    EXPECT_EQ(image->getLevelSize(1), 4u);
    EXPECT_EQ(image->getLevelSize(2), 1u);
    EXPECT_EQ(image->getSize(), 2u * 21u);
    // All levels of a frame lie together, largest first, and then comes the next frame. A frame is
    // 16 + 4 + 1 = 21 bytes, so level 2 of frame 1 starts at 21 + 20 = 41, the last byte of 42.
    const UInt8* base = image->getData();
    EXPECT_EQ(image->getData(1), base + 16);
    EXPECT_EQ(image->getData(2), base + 20);
    EXPECT_EQ(image->getData(0, 1), base + 21);
    EXPECT_EQ(image->getData(2, 1), base + 41);
    // Level, frame and side count from 0, so an index equal to the count is already outside and
    // gives null, as a negative one does.
    EXPECT_EQ(image->getData(3), nullptr);
    EXPECT_EQ(image->getData(0, 2), nullptr);
    EXPECT_EQ(image->getData(0, 0, 1), nullptr);
    EXPECT_EQ(image->getData(-1), nullptr);
}

// setSubData of tiles that reach past the image: the result must be exactly the image
// with the overlapping part copied, and nothing written outside.
struct TileCase
{
    const char* what;
    Int32       x, y;
    UInt32      w, h;
};

// For a 6 x 4 image. The tile at x = 5 with width 4 keeps only its first column. The one at (-2,
// -1) must start copying at its own column 2 and row 1, so the source offset is tested too.
const TileCase kTiles[] = {
    {"inside", 1, 1, 2, 2},
    {"past the right edge", 5, 0, 4, 2},
    {"past the top edge", 0, 3, 3, 4},
    {"past the top right corner", 4, 2, 8, 8},
    {"larger than the image", -2, -1, 12, 9},
    {"left of and below the image", -2, -3, 4, 4},
    {"entirely outside", 6, 4, 3, 3},
    {"entirely below", 0, -5, 3, 3},
};

TEST(Image, SetSubDataIsClippedToTheImage)
{
    const Int32 W = 6, H = 4, bpp = 4; // BGRA, as screenshots
    for(const TileCase& tile : kTiles)
    {
        SCOPED_TRACE(tile.what);
        ImageRecPtr image = Image::create();
        ASSERT_TRUE(image->set(Image::OSG_BGRA_PF, W, H));
        // The source bytes below run from 100 to 249, so 7 never occurs in them and any byte
        // written where it should not be stands out.
        std::vector<UInt8> background(W * H * bpp, 7);
        std::copy(background.begin(), background.end(), image->editData());

        std::vector<UInt8> src(tile.w * tile.h * bpp);
        for(size_t i = 0; i < src.size(); ++i)
            src[i] = UInt8(100 + i % 150);
        // A tile that misses the image entirely also succeeds and simply copies nothing.
        EXPECT_TRUE(image->setSubData(tile.x, tile.y, 0, tile.w, tile.h, 1, src.data()));

        // Built pixel by pixel with a plain bounds test, a slow but obvious way that shares no
        // clipping arithmetic with setSubData.
        std::vector<UInt8> expected = background;
        for(Int32 j = 0; j < Int32(tile.h); ++j)
        {
            for(Int32 i = 0; i < Int32(tile.w); ++i)
            {
                // The tile pixel's place in the image; those outside are skipped, while the source
                // index still counts the tile's full width per row.
                const Int32 x = tile.x + i, y = tile.y + j;
                if(x < 0 || y < 0 || x >= W || y >= H)
                    continue;
                for(Int32 c = 0; c < bpp; ++c)
                    expected[(y * W + x) * bpp + c] = src[(j * tile.w + i) * bpp + c];
            }
        }
        ASSERT_EQ(image->getSize(), UInt64(W * H * bpp));
        EXPECT_EQ(std::vector<UInt8>(image->getData(), image->getData() + W * H * bpp), expected);
    }
}

// Unlike set(), where null data just leaves the pixels to be filled later, a sub-copy has nothing
// to do without a source and reports failure.
TEST(Image, SetSubDataWithoutSourceFails)
{
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGB_PF, 2, 2));
    EXPECT_FALSE(image->setSubData(0, 0, 0, 1, 1, 1, nullptr));
}

} // namespace
