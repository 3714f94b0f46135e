// Image files: the handler's suffixes, round trips through every format (exact for the
// lossless ones, close for JPEG, values above 1 kept by HDR and float TIFF), the row
// order the files get, and broken or unwritable files.
#include "OSGImage.h"
#include "OSGImageFileHandler.h"
#include "TempDir.h"

#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "SceneGraphLogCapture.h"
#include "TiffClaimingASize.h"
#include "UnreplaceableFiles.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Gives each test its own temporary folder, since the framework builds a new fixture object per
// test. Names passed to the helpers are relative to that folder, so tests can reuse file names
// without meeting each other's files.
class ImageFileTest : public ::testing::Test
{
  protected:
    std::string path(const std::string& name) const { return dir.file(name); }

    // Binary mode keeps the bytes as given. The stream closes when the method returns, so a read
    // that follows sees the whole file. An empty vector makes an empty file, which the broken-file
    // test uses.
    void writeBytes(const std::string& name, const std::vector<UInt8>& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A file that cannot be opened gives an empty vector, not an error, so callers first assert
    // that the write succeeded.
    std::vector<UInt8> readBytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    VyrTest::TempDir dir;
};

// Component `c` of pixel (x, y) in 0..1 (integers) or as stored (floats).
Real32 component(const Image* image, Int32 x, Int32 y, UInt32 c)
{
    // The index counts components, not bytes: in a 16 pixel wide RGB image, component 1 of pixel
    // (2, 1) is (1 * 16 + 2) * 3 + 1 = 55. The wider types multiply it by their size below. There
    // is no bounds check, so callers must keep x, y and c within the image.
    const UInt32 n   = image->getComponents();
    const UInt64 idx = (static_cast<UInt64>(y) * image->getWidth() + x) * n + c;
    const UInt8* d   = image->getData();
    switch(image->getDataType())
    {
    case Image::OSG_UINT8_IMAGEDATA:
        return d[idx] / 255.f;
    case Image::OSG_UINT16_IMAGEDATA: {
        UInt16 v;
        // Copied by memcpy because the data is a byte array, which may not be read through a
        // pointer to a wider type.
        std::memcpy(&v, d + idx * 2, 2);
        return v / 65535.f;
    }
    default: {
        Real32 v;
        std::memcpy(&v, d + idx * 4, 4);
        return v;
    }
    }
}

// A width x height image whose every component differs: a smooth ramp, so JPEG keeps it
// close; float images reach up to `range` (above 1) and below 0 when `signedValues`.
ImageTransitPtr makeImage(UInt32 format, Int32 type, Int32 width = 16, Int32 height = 8, Real32 range = 1.f,
                          bool signedValues = false)
{
    ImageTransitPtr image = Image::create();
    // A null data pointer still allocates the pixels here; the loops below then fill every one of
    // them.
    image->set(format, width, height, 1, 1, 1, 0.0, nullptr, type);
    const UInt32 n    = image->getComponents();
    UInt8*       data = image->editData();
    for(Int32 y = 0; y < height; ++y)
        for(Int32 x = 0; x < width; ++x)
            for(UInt32 c = 0; c < n; ++c)
            {
                // The divisor exceeds the largest numerator by 1.75, so t stays below 1 and no
                // type overflows. For 16 x 8 RGB the last component gives (15 + 3.5 + 0.5) /
                // 20.75, about 0.92.
                const Real32 t   = (x + y * 0.5f + c * 0.25f) / (width + height * 0.5f + n * 0.25f);
                const UInt64 idx = (static_cast<UInt64>(y) * width + x) * n + c;
                switch(type)
                {
                case Image::OSG_UINT8_IMAGEDATA:
                    // Spans 20 up to 234, clear of both ends of the byte, so clamping in a writer
                    // or reader cannot hide an error.
                    data[idx] = static_cast<UInt8>(20 + t * 215);
                    break;
                case Image::OSG_UINT16_IMAGEDATA: {
                    const UInt16 v = static_cast<UInt16>(300 + t * 65000);
                    std::memcpy(data + idx * 2, &v, 2);
                    break;
                }
                default: {
                    // With signed values t = 0 gives -0.3 * range, so a range of 250 starts at
                    // -75. Otherwise the values start at 0.05 and stay positive, as the HDR case
                    // needs.
                    const Real32 v = signedValues ? (t - 0.3f) * range : 0.05f + t * range;
                    std::memcpy(data + idx * 4, &v, 4);
                    break;
                }
                }
            }
    return image;
}

// Whichever of the flag bits 1 and 2 are asked for, alone or together, the list is the same: each
// listed suffix belongs to a format that serves both.
TEST_F(ImageFileTest, SuffixListsAreSortedAndFilteredByFlags)
{
    const std::vector<std::string> all = {"bmp", "hdr", "jpeg", "jpg", "png", "tga", "tif", "tiff"};
    for(UInt32 flags : {1u, 2u, 3u})
    {
        std::list<const Char8*> suffixes;
        // The list is appended to, not replaced: the entry put in first stays in front, and the
        // returned count covers just the 8 added suffixes, not the 9 entries now in the list.
        suffixes.push_back("kept");
        EXPECT_EQ(ImageFileHandler::the()->getSuffixList(suffixes, flags), Int32(all.size()));
        ASSERT_EQ(suffixes.size(), all.size() + 1) << "flags " << flags;
        auto it = suffixes.begin();
        EXPECT_STREQ(*it++, "kept");
        for(const std::string& suffix : all)
            EXPECT_EQ(std::string(*it++), suffix) << "flags " << flags;
    }
    // The lookup ignores case and takes the suffix from the last path part only. In
    // "a.png/noSuffix" the dot belongs to the folder, so there is no suffix and no file type.
    EXPECT_NE(ImageFileHandler::the()->getFileType("a/b.PnG"), nullptr);
    EXPECT_EQ(ImageFileHandler::the()->getFileType("a.png/noSuffix"), nullptr);
    EXPECT_EQ(ImageFileHandler::the()->getFileType("picture.xyz"), nullptr);
}

// One line of the round-trip table: what is written, what must come back, and how far the pixels
// may move. The format read may differ from the one written, since a file need not record how the
// image named its format.
struct RoundTrip
{
    const char* file;
    UInt32      format;
    Int32       type;
    UInt32      readFormat; // what the file gives back
    Int32       readType;
    Real32      tolerance; // per component; relative for values above 1
    Real32      range;
    bool        signedValues;
};

TEST_F(ImageFileTest, RoundTripsKeepThePixels)
{
    const Int32 u8 = Image::OSG_UINT8_IMAGEDATA, u16 = Image::OSG_UINT16_IMAGEDATA, f32 = Image::OSG_FLOAT32_IMAGEDATA;
    // Zero tolerance demands bit-exact components. JPEG gets 0.06, about 15 steps of 255. HDR gets
    // 0.01 because its pixels share one exponent between three 8-bit mantissas. The last line
    // writes RGBA32F but expects plain RGBA, as the float type already tells the depth.
    const RoundTrip cases[] = {
        {"rgba.png", Image::OSG_RGBA_PF, u8, Image::OSG_RGBA_PF, u8, 0.f, 1.f, false},
        {"rgb.png", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.f, 1.f, false},
        {"grey.png", Image::OSG_L_PF, u8, Image::OSG_L_PF, u8, 0.f, 1.f, false},
        {"greyalpha.png", Image::OSG_LA_PF, u8, Image::OSG_LA_PF, u8, 0.f, 1.f, false},
        {"rgb.bmp", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.f, 1.f, false},
        {"rgba.bmp", Image::OSG_RGBA_PF, u8, Image::OSG_RGBA_PF, u8, 0.f, 1.f, false},
        {"rgb.tga", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.f, 1.f, false},
        {"rgba.tga", Image::OSG_RGBA_PF, u8, Image::OSG_RGBA_PF, u8, 0.f, 1.f, false},
        {"rgb.jpg", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.06f, 1.f, false},
        {"rgb.jpeg", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.06f, 1.f, false},
        {"bright.hdr", Image::OSG_RGB_PF, f32, Image::OSG_RGB_PF, f32, 0.01f, 40.f, false},
        {"rgb8.tif", Image::OSG_RGB_PF, u8, Image::OSG_RGB_PF, u8, 0.f, 1.f, false},
        {"rgba8.tiff", Image::OSG_RGBA_PF, u8, Image::OSG_RGBA_PF, u8, 0.f, 1.f, false},
        {"grey16.tif", Image::OSG_L_PF, u16, Image::OSG_L_PF, u16, 0.f, 1.f, false},
        {"rgbfloat.tif", Image::OSG_RGB_PF, f32, Image::OSG_RGB_PF, f32, 0.f, 250.f, true},
        {"rgbafloat.tif", Image::OSG_RGBA_PF, f32, Image::OSG_RGBA_PF, f32, 0.f, 1e6f, true},
        {"rgba32f.tif", Image::OSG_RGBA32F_PF, f32, Image::OSG_RGBA_PF, f32, 0.f, 3.f, false},
    };
    for(const RoundTrip& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The range only affects float images; the integer cases ignore it and pass 1, which also
        // turns off the check for values above 1 further down.
        ImageRecPtr written = makeImage(c.format, c.type, 16, 8, c.range, c.signedValues);
        ASSERT_TRUE(written->write(path(c.file).c_str()));

        ImageRecPtr read = Image::create();
        ASSERT_TRUE(read->read(path(c.file).c_str()));
        // Size and type are asserted, not just expected, because the loops index 16 x 8 pixels and
        // component() picks its element size from the type: going on after a mismatch could read
        // past the data.
        ASSERT_EQ(read->getWidth(), 16);
        ASSERT_EQ(read->getHeight(), 8);
        EXPECT_EQ(read->getPixelFormat(), c.readFormat);
        ASSERT_EQ(read->getDataType(), c.readType);

        Real32 worst = 0.f, largest = 0.f;
        for(Int32 y = 0; y < 8; ++y)
            for(Int32 x = 0; x < 16; ++x)
                for(UInt32 k = 0; k < read->getComponents(); ++k)
                {
                    const Real32 expected = component(written, x, y, k);
                    const Real32 got      = component(read, x, y, k);
                    // Errors are absolute up to 1 and relative above it. An expected 36 read as
                    // 36.3 counts as 0.3 / 36, about 0.008, and passes the HDR tolerance; an
                    // expected 0.5 read as 0.52 counts as 0.02 and fails it.
                    const Real32 scale    = std::max(1.f, std::fabs(expected));
                    worst                 = std::max(worst, std::fabs(got - expected) / scale);
                    largest               = std::max(largest, got);
                }
        EXPECT_LE(worst, c.tolerance);
        if(c.range > 1.f)
        {
            // Guards against a format that clamps to 1. The relative error alone would show that
            // too, but this names the cause.
            EXPECT_GT(largest, 1.f) << "values above 1 must survive";
        }
    }
}

TEST_F(ImageFileTest, FilesHoldTheTopRowFirstAndBgrAsRgb)
{
    // Bottom row red, top row blue, given as BGRA the way screenshots read them back.
    ImageRecPtr image    = Image::create();
    // Image data starts with the bottom row, so the first four bytes are the lower left pixel. Red
    // and blue are used because a missed BGRA swap turns one into the other, just as a missed row
    // flip does; the file checks below therefore look at both rows in the PNG.
    const UInt8 pixels[] = {0,   0, 255, 255, 0,   0, 255, 255,  // bottom: red in BGRA
                            255, 0, 0,   255, 255, 0, 0,   255}; // top: blue in BGRA
    ASSERT_TRUE(image->set(Image::OSG_BGRA_PF, 2, 2, 1, 1, 1, 0.0, pixels));
    ASSERT_TRUE(image->write(path("shot.png").c_str()));
    ASSERT_TRUE(image->write(path("shot.tif").c_str()));

    int    w = 0, h = 0, n = 0;
    // Decoded with the test's own copy of stb instead of Image::read, since a reader and a writer
    // that both forgot the row flip would cancel out. The 4 asks for RGBA whatever the file holds,
    // so the offsets below are fixed.
    UInt8* png = stbi_load(path("shot.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(std::vector<UInt8>(png, png + 4), (std::vector<UInt8>{0, 0, 255, 255})) << "first file row is the top";
    // Two pixels of 4 bytes make a row, so offset 8 is the start of the second file row, the
    // image's bottom one: red in RGBA.
    EXPECT_EQ(std::vector<UInt8>(png + 8, png + 12), (std::vector<UInt8>{255, 0, 0, 255}));
    stbi_image_free(png);

    TIFF* tif = TIFFOpen(path("shot.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // The library states how many bytes one row takes; TIFFReadScanline fills that many without
    // knowing the buffer's size.
    std::vector<UInt8> line(static_cast<size_t>(TIFFScanlineSize(tif)));
    // Row 0 is the first row in the file. The call returns 1 on success and -1 on failure.
    ASSERT_EQ(TIFFReadScanline(tif, line.data(), 0, 0), 1);
    EXPECT_EQ(std::vector<UInt8>(line.begin(), line.begin() + 4), (std::vector<UInt8>{0, 0, 255, 255}));
    // Closed before the same file is opened again through Image below.
    TIFFClose(tif);

    // Reading gives the bottom row first again.
    ImageRecPtr back = Image::create();
    ASSERT_TRUE(back->read(path("shot.tif").c_str()));
    // The BGRA order is not restored: the file holds RGBA, and that is what the reader reports.
    EXPECT_EQ(back->getPixelFormat(), UInt32(Image::OSG_RGBA_PF));
    EXPECT_EQ(std::vector<UInt8>(back->getData(), back->getData() + 4), (std::vector<UInt8>{255, 0, 0, 255}));
}

TEST_F(ImageFileTest, HalfFloatsAndUpperCaseSuffixes)
{
    // 1.5, 2.0, -0.5 as half floats.
    const UInt16 halves[] = {0x3E00, 0x4000, 0xB800};
    ImageRecPtr  image    = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGB_PF, 1, 1, 1, 1, 1, 0.0, reinterpret_cast<const UInt8*>(halves),
                           Image::OSG_FLOAT16_IMAGEDATA));
    ASSERT_TRUE(image->write(path("HALF.TIF").c_str()));
    ImageRecPtr back = Image::create();
    ASSERT_TRUE(back->read(path("HALF.TIF").c_str()));
    // The halves come back widened to 32-bit floats. The assert also protects component(), which
    // reads 4 bytes per value for float images.
    ASSERT_EQ(back->getDataType(), Int32(Image::OSG_FLOAT32_IMAGEDATA));
    // Each of the three values has an exact 32-bit form, so widening loses nothing.
    EXPECT_FLOAT_EQ(component(back, 0, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(component(back, 0, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(component(back, 0, 0, 2), -0.5f);

    // An 8-bit format takes floats clamped to 0..1.
    ASSERT_TRUE(image->write(path("Half.PNG").c_str()));
    // The same image object is read into again, so the float format left by the TIFF must give way
    // to bytes. 1.5 and 2.0 clamp to 1 and become 255; -0.5 clamps to 0.
    ASSERT_TRUE(back->read(path("Half.PNG").c_str()));
    EXPECT_EQ(std::vector<UInt8>(back->getData(), back->getData() + 3), (std::vector<UInt8>{255, 255, 0}));
}

TEST_F(ImageFileTest, BrokenFilesFailWithAnErrorAndKeepTheImage)
{
    // Intact files come first, because the cut ones are made from their bytes.
    ImageRecPtr good = makeImage(Image::OSG_RGB_PF, Image::OSG_UINT8_IMAGEDATA);
    ASSERT_TRUE(good->write(path("good.png").c_str()));
    ASSERT_TRUE(good->write(path("good.tif").c_str()));
    std::vector<UInt8> png = readBytes("good.png");
    std::vector<UInt8> tif = readBytes("good.tif");
    writeBytes("garbage.png", std::vector<UInt8>(200, 0x5A));
    // Half of the file keeps a valid signature and header, so the failure comes while the pixels
    // are decoded, later than for the garbage file.
    writeBytes("cut.png", std::vector<UInt8>(png.begin(), png.begin() + png.size() / 2));
    writeBytes("cut.tif", std::vector<UInt8>(tif.begin(), tif.begin() + 40));
    writeBytes("garbage.tif", std::vector<UInt8>(300, 0x11));
    // The right signature line with no usable header after it, so a check of the signature alone
    // would let it through.
    writeBytes("garbage.hdr", std::vector<UInt8>{'#', '?', 'R', 'A', 'D', 'I', 'A', 'N', 'C', 'E', '\n', 'x'});
    writeBytes("empty.jpg", {});
    // A perfectly good PNG under an unknown suffix: the reader is chosen by suffix, not by
    // content, so this one must fail.
    writeBytes("png-named.xyz", png);
    // A width and height of 0x7FFFFFFF each. The claim must be refused from the header, before
    // memory for the pixels is asked for.
    writeBytes("huge.tif", OSGTest::tiffClaimingASize(path("one.tif"), 0x7FFFFFFF, 0x7FFFFFFF));

    struct Case
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"garbage.png", "cannot read"},  {"cut.png", "cannot read"},
        {"cut.tif", "cannot read"},      {"garbage.tif", "cannot read"},
        {"garbage.hdr", "cannot read"},  {"empty.jpg", "empty"},
        {"missing.bmp", "No such file"}, {"png-named.xyz", "no image reader for the suffix \"xyz\""},
        {"noSuffix", "no image reader"}, {"huge.tif", "beyond the limit"},
    };
    // Two of the names are never written. "missing.bmp" has a known suffix and so fails on opening
    // the file; "noSuffix" fails earlier, on the choice of a reader.
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Format and size differ from the 16 x 8 RGB of the good files, so a reader that changed
        // the image before it failed would show in the checks below.
        ImageRecPtr              image = makeImage(Image::OSG_LA_PF, Image::OSG_UINT8_IMAGEDATA, 3, 2);
        const std::vector<UInt8> before(image->getData(), image->getData() + image->getSize());
        // Made anew for each case, so a message from an earlier file cannot satisfy this one.
        SceneGraphLogCapture     log;
        EXPECT_FALSE(image->read(path(c.file).c_str()));
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_TRUE(log.contains(c.file));
        EXPECT_EQ(image->getPixelFormat(), UInt32(Image::OSG_LA_PF));
        EXPECT_EQ(image->getWidth(), 3);
        // Compares all bytes, 3 * 2 * 2 = 12 of them, since a failed read must leave the pixels as
        // well as the format and size.
        EXPECT_EQ(std::vector<UInt8>(image->getData(), image->getData() + image->getSize()), before);
    }
}

TEST_F(ImageFileTest, UnwritableImagesAndPlacesFailWithAnError)
{
    // Never given a format or size, so there are no pixels to write.
    ImageRecPtr empty = Image::create();
    ImageRecPtr depth = Image::create();
    // This image does have pixels, but depth and stencil packed together have no counterpart in an
    // image file.
    depth->set(Image::OSG_DEPTH_STENCIL_PF, 2, 2, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT32_IMAGEDATA);
    ImageRecPtr good = makeImage(Image::OSG_RGB_PF, Image::OSG_UINT8_IMAGEDATA);

    struct Case
    {
        // A plain pointer that owns nothing; the reference pointers declared above keep the images
        // alive through the loop.
        Image*      image;
        std::string file;
        const char* message;
    } cases[] = {
        {empty, path("empty.png"), "no pixel data"},
        {depth, path("depth.tif"), "no file form"},
        {good, path("no/such/folder/out.png"), "cannot create"},
        {good, path("no/such/folder/out.tif"), "cannot create"},
        {good, path("out.gif"), "no image writer"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        SceneGraphLogCapture log;
        EXPECT_FALSE(c.image->write(c.file.c_str()));
        EXPECT_TRUE(log.contains(c.message));
        // A refused write must not leave an empty or partial file behind, nor create the missing
        // folders.
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
}

// A write that breaks off (a full disk, a program killed part-way) leaves the earlier file, and
// only a regular file is replaced: a named pipe would block the writer for good.
TEST_F(ImageFileTest, WritesReplaceTheFileWholeOrNotAtAll)
{
    // 16 x 8 pixels of four floats are 2048 bytes of data; the large image below has 1 MiB, so the
    // two files differ far more in size than the limit allows.
    ImageRecPtr small = makeImage(Image::OSG_RGBA_PF, Image::OSG_FLOAT32_IMAGEDATA);
    // Noise, which no format compresses much.
    ImageRecPtr large = makeImage(Image::OSG_RGBA_PF, Image::OSG_FLOAT32_IMAGEDATA, 256, 256);
    Real32*     value = reinterpret_cast<Real32*>(large->editData());
    UInt32      seed  = 1;
    for(UInt32 i = 0; i < 256u * 256u * 4u; ++i)
    {
        // The product wraps modulo 2^32, which is well defined for unsigned numbers. The fixed
        // seed gives the same noise, and so the same file sizes, on each run.
        seed     = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the values fall in 0
        // up to just below 1. The PNG writer's clamp to 0..1 therefore leaves the noise as it is.
        value[i] = static_cast<Real32>(seed >> 8) / static_cast<Real32>(1u << 24);
    }
    for(const char* name : {"sceneTex.tif", "shot.png"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(small->write(path(name).c_str()));
        const std::vector<UInt8> before = readBytes(name);
        {
            SceneGraphLogCapture   log;
            // Leaves 64 bytes of room beyond the old file, so the write starts but cannot finish.
            // The limit is confined to this block, as the next name's first write must succeed.
            VyrTest::FileSizeLimit limit(before.size() + 64);
            EXPECT_FALSE(large->write(path(name).c_str()));
            EXPECT_TRUE(log.contains("cannot write '" + path(name) + "'"));
        }
        // Compared byte for byte: a writer that truncated the target before writing would fail
        // here even if it reported the error.
        EXPECT_EQ(readBytes(name), before);
    }
    // Just the two images may be left; a third entry would be a partial file from a broken-off
    // write. This has to be counted before the loop below adds its own files to the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);

    // Stand-ins in the test's own folder: a writer that failed to refuse one replaces only it.
    for(const VyrTest::UnreplaceableCase& c : VyrTest::unreplaceableCases())
    {
        SCOPED_TRACE(c.what);
        std::string         target;
        const VyrTest::Made made = VyrTest::makeUnreplaceable(dir, c, target, std::string(c.what) + ".tif");
        // Some cases cannot be set up on every system or account; those are passed over and do not
        // fail the test.
        if(made == VyrTest::Made::Skipped)
            continue;
        ASSERT_EQ(made, VyrTest::Made::Yes);
        // Asserted before the write, so a target outside the temporary folder ends the test
        // instead of being written to.
        ASSERT_TRUE(dir.holds(target));
        SceneGraphLogCapture log;
        // The small image is used without a size limit, so the kind of the target is the only
        // reason left for the write to fail.
        EXPECT_FALSE(small->write(target.c_str()));
        EXPECT_TRUE(log.contains(c.message));
    }
}

TEST_F(ImageFileTest, OtherTiffKindsAreReadAsRGBAOrRefused)
{
    // A palette image: index 0 red, index 1 green.
    {
        TIFF* tif = TIFFOpen(path("palette.tif").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // An 8-bit index needs 2^8 = 256 entries per channel. Colour map entries are 16-bit, so
        // 65535 is full intensity and comes back as 255.
        std::vector<UInt16> red(256, 0), green(256, 0), blue(256, 0);
        red[0]   = 65535;
        green[1] = 65535;
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        // Index rows in file order, the top one first: red, green above green, green. The unequal
        // rows make a missed flip visible.
        UInt8 top[] = {0, 1}, bottom[] = {1, 1};
        ASSERT_EQ(TIFFWriteScanline(tif, top, 0, 0), 1);
        ASSERT_EQ(TIFFWriteScanline(tif, bottom, 1, 0), 1);
        // Closing writes the directory that describes the image; without it the read below would
        // find an incomplete file.
        TIFFClose(tif);
    }
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->read(path("palette.tif").c_str()));
    EXPECT_EQ(image->getPixelFormat(), UInt32(Image::OSG_RGBA_PF));
    ASSERT_EQ(image->getWidth(), 2);
    // Bottom row first: green, green; then the top row: red, green.
    const std::vector<UInt8> expected = {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    // 2 x 2 pixels of 4 bytes each: the reader resolves the palette, so no index reaches the
    // image.
    EXPECT_EQ(std::vector<UInt8>(image->getData(), image->getData() + 16), expected);

    // Float tiles are not read.
    {
        TIFF* tif = TIFFOpen(path("tiles.tif").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // TIFF tile sides are multiples of 16, so a 16 x 16 image is the smallest that fills its
        // tile: 16 * 16 = 256 floats.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        std::vector<Real32> tile(256, 2.5f);
        // Returns the number of bytes written, or -1 on failure, unlike the scanline call with its
        // 1.
        ASSERT_GT(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
        TIFFClose(tif);
    }
    SceneGraphLogCapture log;
    EXPECT_FALSE(image->read(path("tiles.tif").c_str()));
    EXPECT_TRUE(log.contains("not supported"));
    // Still the palette image's width; the refused file would have given 16.
    EXPECT_EQ(image->getWidth(), 2);
}

// A texture's name may give a named pipe (opening it would wait for a writer), a device
// that never ends, a folder, or a file no image of the decode budget needs.
TEST_F(ImageFileTest, PipesDevicesFoldersAndOverSizeFilesAreRefusedAtOnce)
{
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        // The refusal must not depend on the format, so each kind of file is tried under suffixes
        // that lead to different decoders.
        for(const char* suffix : {".png", ".jpg", ".hdr", ".tif"})
        {
            const std::string file = path(std::string(c.what) + suffix);
            SCOPED_TRACE(file);
            // The size is one byte above the handler's limit, the smallest file that must be
            // refused for its size.
            ASSERT_TRUE(VyrTest::makeHostileFile(file, c.kind, ImageFileHandler::the()->getMaxFileBytes() + 1));
            ImageRecPtr          image = makeImage(Image::OSG_LA_PF, Image::OSG_UINT8_IMAGEDATA, 3, 2);
            SceneGraphLogCapture log;
            EXPECT_FALSE(image->read(file.c_str()));
            EXPECT_TRUE(log.contains(c.message)) << ::testing::PrintToString(log.pieces());
            // The image keeps its width of 3, so the refusal comes before anything is changed.
            EXPECT_EQ(image->getWidth(), 3);
        }
    }
}

// The budget of decoded bytes per image: set by the program, or by OSG_IMAGE_BUDGET_MIB.
TEST_F(ImageFileTest, TheDecodeBudgetIsASetting)
{
    // The handler is one object shared by the whole program, so a budget set here outlasts the
    // test. The next line needs earlier tests to have put the default back, and this test does the
    // same at its end.
    ImageFileHandler* handler = ImageFileHandler::the();
    EXPECT_EQ(handler->getDecodeBudget(), ImageFileHandler::DefaultDecodeBudget);
    ImageRecPtr written = makeImage(Image::OSG_RGBA_PF, Image::OSG_UINT8_IMAGEDATA, 64, 64); // 16 KiB
    for(const char* name : {"budget.png", "budget.tif", "budget.bmp"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(written->write(path(name).c_str()));
        ImageRecPtr image = Image::create();
        // Exactly the decoded size, 64 * 64 * 4 = 16384 bytes, is still allowed; one byte less,
        // set below, is refused. The budget concerns decoded pixels, so a well compressed file
        // gains nothing.
        handler->setDecodeBudget(64 * 64 * 4);
        EXPECT_TRUE(image->read(path(name).c_str()));
        handler->setDecodeBudget(64 * 64 * 4 - 1);
        SceneGraphLogCapture log;
        // Read into a fresh image, which leaves the one from the successful read out of it.
        EXPECT_FALSE(Image::create()->read(path(name).c_str()));
        EXPECT_TRUE(log.contains("decodes to 16384 bytes, beyond the budget of 16383 bytes"))
            << ::testing::PrintToString(log.pieces());
    }

    ::setenv("OSG_IMAGE_BUDGET_MIB", "1", 1);
    // A budget of 0 means no value from the program: the handler then looks at the environment
    // again. "1" gives 1 MiB, 1048576 bytes.
    handler->setDecodeBudget(0);
    EXPECT_EQ(handler->getDecodeBudget(), UInt64(1) << 20);
    {
        SceneGraphLogCapture log;
        ::setenv("OSG_IMAGE_BUDGET_MIB", "lots", 1);
        handler->setDecodeBudget(0);
        // A value that is not a number is reported and the default used, instead of the 1 MiB set
        // before or a budget of nothing.
        EXPECT_EQ(handler->getDecodeBudget(), ImageFileHandler::DefaultDecodeBudget);
        EXPECT_TRUE(log.contains("OSG_IMAGE_BUDGET_MIB=\"lots\""));
    }
    ::unsetenv("OSG_IMAGE_BUDGET_MIB");
    // Changing the environment does not by itself change a stored budget, so 0 is set again. It
    // also leaves the default in place for the tests that follow.
    handler->setDecodeBudget(0);
    EXPECT_EQ(handler->getDecodeBudget(), ImageFileHandler::DefaultDecodeBudget);
}

// stb's look at a PNG's header misses a transparency chunk, which gives a grey image an
// alpha channel: the budget counts it.
TEST_F(ImageFileTest, TheBudgetCountsTheAlphaOfAGreyPngWithTransparency)
{
    // 64 x 64 grey pixels, one transparent grey value, the rows stored uncompressed.
    std::vector<UInt8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: length, type, data and checksum. The length is big-endian and counts the
    // data alone, so the 2 bytes of tRNS give 0, 0, 0, 2.
    auto               chunk = [&png](const char* type, const std::vector<UInt8>& data) {
        const UInt32 n = static_cast<UInt32>(data.size());
        png.insert(png.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
        // Four characters exactly; the string's closing zero must not enter the file.
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        png.insert(png.end(), 4, 0); // the CRC, which stb does not check
    };
    // Width 64 and height 64 as big-endian numbers, then 8 bits per sample and colour type 0, grey
    // without alpha. The last three zeros are compression, filter and no interlacing.
    chunk("IHDR", {0, 0, 0, 64, 0, 0, 0, 64, 8, 0, 0, 0, 0});
    // Names grey value 7 as transparent. The rows below hold multiples of 4, so no pixel matches:
    // the chunk's presence alone adds the alpha channel. It has to come before the pixel data.
    chunk("tRNS", {0, 7});
    std::vector<UInt8> rows;
    for(int y = 0; y < 64; ++y)
    {
        rows.push_back(0); // no filter
        rows.insert(rows.end(), 64, static_cast<UInt8>(y * 4));
    }
    // 64 rows of 1 filter byte and 64 pixels are 4160 bytes, which fits the 16-bit length of a
    // single stored block.
    const UInt16       n = static_cast<UInt16>(rows.size());
    // A two-byte zlib header, then 0x01 for a last block stored uncompressed. Length and its
    // complement follow, low byte first: 4160 is 0x1040, so 0x40, 0x10 and 0xBF, 0xEF.
    std::vector<UInt8> zlib{0x78, 0x01, 0x01, UInt8(n), UInt8(n >> 8), UInt8(~n), UInt8(~n >> 8)};
    zlib.insert(zlib.end(), rows.begin(), rows.end());
    zlib.insert(zlib.end(), 4, 0); // the checksum, which stb does not check
    chunk("IDAT", zlib);
    chunk("IEND", {});
    writeBytes("transparent.png", png);

    // Grey and alpha take 2 bytes per pixel, 8192 in all. Counting grey alone would give 4096, and
    // the budget of 8191 tried below would then wrongly let the file through.
    ImageFileHandler::the()->setDecodeBudget(64 * 64 * 2);
    ImageRecPtr image = Image::create();
    EXPECT_TRUE(image->read(path("transparent.png").c_str()));
    EXPECT_EQ(image->getPixelFormat(), UInt32(Image::OSG_LA_PF));
    ImageFileHandler::the()->setDecodeBudget(64 * 64 * 2 - 1);
    SceneGraphLogCapture log;
    EXPECT_FALSE(Image::create()->read(path("transparent.png").c_str()));
    EXPECT_TRUE(log.contains("beyond the budget"));
    // Gives the shared handler its default budget back for later tests.
    ImageFileHandler::the()->setDecodeBudget(0);
}

} // namespace
