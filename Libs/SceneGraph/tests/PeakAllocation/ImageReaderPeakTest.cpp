// Image files whose headers declare more pixels than the file holds, or more than any
// image should have: every reader refuses them from the header alone, so the reader's
// peak allocation stays small however large the declared size.
#include "MallocPeak.h"

#include "OSGImage.h"

#include "HostileImages.h"
#include "SceneGraphLogCapture.h"
#include "TempDir.h"
#include "TiffClaimingASize.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

using Bytes = std::vector<UInt8>;

void put16le(Bytes& b, UInt32 v)
{
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
void put32le(Bytes& b, UInt32 v)
{
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}
void put16be(Bytes& b, UInt32 v)
{
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Each header is followed by zeros up to 1 kB: data that decodes to far fewer pixels.
Bytes padded(Bytes b)
{
    b.resize(std::max<size_t>(b.size(), 1024), 0);
    return b;
}

Bytes png(UInt32 w, UInt32 h)
{
    return OSGTest::pngClaiming(w, h, 6, 1024); // RGBA
}

Bytes bmp(UInt32 w, UInt32 h)
{
    Bytes b = text("BM");
    put32le(b, 1024);
    put32le(b, 0);
    put32le(b, 54); // pixel data offset
    put32le(b, 40); // info header size
    put32le(b, w);
    put32le(b, h);
    put16le(b, 1);  // planes
    put16le(b, 24); // bits per pixel
    for(int i = 0; i < 6; ++i)
        put32le(b, 0);
    return padded(b);
}

Bytes tga(UInt32 w, UInt32 h)
{
    Bytes b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16le(b, w);
    put16le(b, h);
    b.insert(b.end(), {24, 0});
    return padded(b);
}

Bytes jpeg(UInt32 w, UInt32 h)
{
    Bytes b{0xFF, 0xD8, 0xFF, 0xC0};
    put16be(b, 11);
    b.push_back(8);
    put16be(b, h);
    put16be(b, w);
    b.insert(b.end(), {1, 1, 0x11, 0});
    return padded(b);
}

Bytes hdr(UInt32 w, UInt32 h)
{
    return OSGTest::hdrClaiming(w, h, 1024);
}

Bytes tiff(UInt32 w, UInt32 h, const std::string& scratch)
{
    return padded(OSGTest::tiffClaimingASize(scratch, w, h));
}

class ImageReaderPeak : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if(!MallocPeak::available())
            GTEST_SKIP() << "the allocator is the sanitizer's";
    }
    std::string path(const std::string& name) const { return _dir.file(name); }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    }

    VyrTest::TempDir _dir;
};

TEST_F(ImageReaderPeak, DeclaredSizesBeyondTheFileFailFromTheHeader)
{
    const size_t Small = 1 << 20;
    struct Case
    {
        const char* name;
        Bytes       bytes;
        const char* reason;
    } cases[] = {
        {"huge.png", png(60000, 60000), "too large"}, // stb's own header check comes first
        {"huge.bmp", bmp(60000, 60000), "beyond the limit"},
        {"huge.tga", tga(60000, 60000), "beyond the limit"},
        {"huge.jpg", jpeg(60000, 60000), "beyond the limit"},
        {"huge.hdr", hdr(60000, 60000), "beyond the limit"},
        {"huge.tif", tiff(60000, 60000, path("one.tif")), "beyond the limit"},
        // Within the limit, but far more than 1 kB of data can decode to.
        {"large.png", png(4000, 4000), "cannot hold"},
        {"large.bmp", bmp(8000, 8000), "cannot hold"},
        {"large.tga", tga(8000, 8000), "cannot hold"},
        {"large.hdr", hdr(8000, 8000), "cannot hold"},
        {"large.tif", tiff(8000, 8000, path("one.tif")), "beyond the end of the file"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string    file  = write(c.name, c.bytes);
        ImageRecPtr          image = Image::create();
        SceneGraphLogCapture log;
        MallocPeak::reset();
        EXPECT_FALSE(image->read(file.c_str()));
        EXPECT_LT(MallocPeak::peakSinceReset(), Small);
        EXPECT_TRUE(log.contains(c.reason)) << ::testing::PrintToString(log.pieces());
        EXPECT_TRUE(log.contains(c.name));
    }
}

// Small files whose data may well decode to what their headers declare, 16384 pixels a side:
// the decode budget refuses them from the header.
TEST_F(ImageReaderPeak, SmallFilesDecodingBeyondTheBudgetFailFromTheHeader)
{
    const size_t Small = 1 << 20;
    ASSERT_TRUE(OSGTest::writeFaxTiff(path("fax.tif"), 16384, 16384));
    EXPECT_LT(std::filesystem::file_size(path("fax.tif")), 16384u);
    struct Case
    {
        const char* name;
        Bytes       bytes;
    } cases[] = {
        {"rgba.png", OSGTest::pngClaiming(16384, 16384, 6, 40000)},
        {"rle.hdr", OSGTest::hdrClaiming(16384, 16384, 40000)},
    };
    std::vector<std::string> files{path("fax.tif")};
    for(const Case& c : cases)
        files.push_back(write(c.name, c.bytes));
    for(const std::string& file : files)
    {
        SCOPED_TRACE(file);
        ImageRecPtr          image = Image::create();
        SceneGraphLogCapture log;
        MallocPeak::reset();
        EXPECT_FALSE(image->read(file.c_str()));
        EXPECT_LT(MallocPeak::peakSinceReset(), Small);
        EXPECT_TRUE(log.contains("beyond the budget of 256.0 MiB")) << ::testing::PrintToString(log.pieces());
    }
}

// The measurement sees a real decode, so a small peak above means no large buffer.
TEST_F(ImageReaderPeak, AGenuineImageAllocatesItsPixels)
{
    for(const char* name : {"real.png", "real.tif", "real.bmp"})
    {
        SCOPED_TRACE(name);
        ImageRecPtr source = Image::create();
        source->set(Image::OSG_RGBA_PF, 1024, 1024, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT8_IMAGEDATA);
        ASSERT_TRUE(source->write(path(name).c_str()));
        ImageRecPtr image = Image::create();
        MallocPeak::reset();
        ASSERT_TRUE(image->read(path(name).c_str()));
        EXPECT_GE(MallocPeak::peakSinceReset(), size_t(1024 * 1024 * 4));
        EXPECT_EQ(image->getWidth(), 1024);
    }
}

} // namespace
