#include "OSGTIFImageFileType.h"

#include "OSGImageFileHandler.h"
#include "OSGImagePixels.h"
#include "OSGRegularFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace OSG
{

namespace
{

// libtiff's messages of one file go into its reason text instead of stderr.
int keepFirstError(TIFF*, void* userData, const char* module, const char* fmt, va_list ap)
{
    auto* message = static_cast<std::string*>(userData);
    if(message->empty())
    {
        char text[512];
        std::vsnprintf(text, sizeof(text), fmt, ap);
        *message = std::string(module != nullptr ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFFOpenOptions* makeOptions(std::string& message)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    return options;
}

TIFF* createTiff(const std::string& fileName, std::string& message)
{
    TIFFOpenOptions* options = makeOptions(message);
    TIFF*            tif     = TIFFOpenExt(fileName.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// libtiff reads the descriptor of the checked file; it closes it once it took it over.
TIFF* openTiff(RegularFile& file, std::string& message)
{
    TIFFOpenOptions* options = makeOptions(message);
    TIFF*            tif     = TIFFFdOpenExt(file.getDescriptor(), file.getPath().c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if(tif != nullptr)
        file.release();
    return tif;
}

void fail(std::string& reason, const std::string& text, const std::string& libMessage)
{
    reason = libMessage.empty() ? text : text + " (" + libMessage + ")";
}

// Any 8-bit TIFF libtiff can convert: palette, tiles, separate planes, YCbCr, ... libtiff
// writes the pixels straight into the block, bottom row first.
bool readAsRGBA(TIFF* tif, UInt32 w, UInt32 h, ImagePixels& pixels)
{
    char error[1024] = "";
    if(!TIFFRGBAImageOK(tif, error))
        return false;
    pixels.allocate(static_cast<Int32>(w), static_cast<Int32>(h), 4, ImagePixels::UInt8Component);
    pixels.bottomUp = true;
    // The allocation is aligned for any type; each pixel is one 32-bit value, R in the
    // lowest byte.
    auto* raster = reinterpret_cast<uint32_t*>(pixels.data.data());
    if(!TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_BOTLEFT, 0))
        return false;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for(size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        raster[i] = __builtin_bswap32(raster[i]);
#endif
    return true;
}

// Strips of interleaved 8/16-bit integer or 32-bit float grey or RGB samples, with or
// without alpha, top-down or bottom-up; each line goes to its row of the block, bottom
// row first.
bool readScanlines(TIFF* tif, UInt32 w, UInt32 h, UInt16 spp, ImagePixels::ComponentE comp, bool bottomUp,
                   ImagePixels& pixels)
{
    pixels.allocate(static_cast<Int32>(w), static_cast<Int32>(h), spp, comp);
    pixels.bottomUp         = true;
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const UInt64   rowBytes = pixels.rowBytes();
    if(lineSize < 0 || static_cast<UInt64>(lineSize) < rowBytes)
        return false;
    std::vector<UInt8> line(static_cast<size_t>(lineSize));
    for(UInt32 y = 0; y < h; ++y)
    {
        if(TIFFReadScanline(tif, line.data(), y, 0) < 0)
            return false;
        const UInt32 row = bottomUp ? y : h - 1 - y;
        std::memcpy(&pixels.data[row * rowBytes], line.data(), rowBytes);
    }
    return true;
}

// The bytes the file's strips or tiles hold, or false when one of them lies beyond the
// end of the file.
bool storedBytes(TIFF* tif, UInt64 fileBytes, UInt64& stored)
{
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    stored               = 0;
    for(uint32_t i = 0; i < count; ++i)
    {
        const UInt64 offset = TIFFGetStrileOffset(tif, i);
        const UInt64 bytes  = TIFFGetStrileByteCount(tif, i);
        if(offset > fileBytes || bytes > fileBytes - offset)
            return false;
        stored += bytes;
    }
    return true;
}

// How many pixels one stored byte can decode to: exactly its bits for raw data, the
// highest ratio of LZW, deflate, PackBits and JPEG (under 4096:1) for those, and no
// bound for the fax codings, whose blank rows take a few bits each (the pixel limit
// holds them).
double maxPixelsPerByte(UInt16 compression, UInt32 bitsPerPixel)
{
    const double bits = 8.0 / std::max<UInt32>(bitsPerPixel, 1);
    switch(compression)
    {
    case COMPRESSION_NONE:
        return bits;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_JBIG:
        return 0;
    default:
        return bits * 4096.0;
    }
}

// Refuses a declared size the file cannot hold, or beyond the decode budget, before any
// pixel buffer exists.
bool checkDeclaredSize(TIFF* tif, UInt64 fileBytes, UInt32 w, UInt32 h, UInt32 bitsPerPixel, UInt32 bytesPerPixel,
                       std::string& reason)
{
    if(!ImagePixels::checkDeclaredSize(w, h, bytesPerPixel, 0, 0, reason))
        return false;
    UInt64 stored = 0;
    if(!storedBytes(tif, fileBytes, stored))
    {
        reason = "the pixel data lies beyond the end of the file";
        return false;
    }
    UInt16 compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return ImagePixels::checkDeclaredSize(w, h, bytesPerPixel, stored, maxPixelsPerByte(compression, bitsPerPixel),
                                          reason);
}

} // namespace

TIFImageFileType::TIFImageFileType() : ImageFileType("TIFF", {"tif", "tiff"}, OSG_READ_SUPPORTED | OSG_WRITE_SUPPORTED)
{}

bool TIFImageFileType::read(Image* image, const std::string& fileName, std::string& reason)
{
    RegularFile checked;
    if(!checked.open(fileName, ImageFileHandler::the()->getMaxFileBytes(), reason))
        return false;
    const UInt64 fileBytes = checked.getSize();
    std::string  message;
    // Closed on every way out, also when a declared size cannot be allocated.
    std::unique_ptr<TIFF, void (*)(TIFF*)> file(openTiff(checked, message), TIFFClose);
    TIFF*                                  tif = file.get();
    if(tif == nullptr)
    {
        fail(reason, "the file cannot be opened as TIFF", message);
        return false;
    }

    UInt32 w = 0, h = 0;
    UInt16 spp = 1, bps = 1, sampleFormat = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    UInt16 photometric = PHOTOMETRIC_MINISBLACK, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);

    ImagePixels             pixels;
    bool                    ok     = false;
    ImagePixels::ComponentE comp   = ImagePixels::UInt8Component;
    bool                    direct = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG && spp >= 1 && spp <= 4 &&
                  (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_RGB) &&
                  (orientation == ORIENTATION_TOPLEFT || orientation == ORIENTATION_BOTLEFT);
    if(bps == 8 && sampleFormat == SAMPLEFORMAT_UINT)
        comp = ImagePixels::UInt8Component;
    else if(bps == 16 && sampleFormat == SAMPLEFORMAT_UINT)
        comp = ImagePixels::UInt16Component;
    else if(bps == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP)
        comp = ImagePixels::Float32Component;
    else
        direct = false;
    // RGB needs 3 or 4 samples, grey 1 or 2.
    if(photometric == PHOTOMETRIC_RGB ? spp < 3 : spp > 2)
        direct = false;
    // Kinds read as RGBA take 4 bytes a pixel, whatever the file stores.
    pixels.component          = comp;
    const UInt32 decodedBytes = direct ? spp * pixels.componentBytes() : 4;
    if(!checkDeclaredSize(tif, fileBytes, w, h, static_cast<UInt32>(spp) * bps, decodedBytes, reason))
        return false;

    if(direct)
        ok = readScanlines(tif, w, h, spp, comp, orientation == ORIENTATION_BOTLEFT, pixels);
    else if(bps <= 8)
        ok = readAsRGBA(tif, w, h, pixels);
    else
    {
        fail(reason,
             "this kind of TIFF (" + std::to_string(bps) + " bits, " + std::to_string(spp) +
                 " samples) is not supported",
             message);
        return false;
    }
    if(!ok)
        fail(reason, "the pixel data cannot be read", message);
    file.reset();
    if(ok && !pixels.moveInto(image))
    {
        reason = "the image cannot hold its pixels";
        ok     = false;
    }
    return ok;
}

bool TIFImageFileType::write(const Image* image, const std::string& fileName, std::string& reason)
{
    ImagePixels  pixels;
    const UInt32 accepted = ImagePixels::bit(ImagePixels::UInt8Component) |
                            ImagePixels::bit(ImagePixels::UInt16Component) |
                            ImagePixels::bit(ImagePixels::Float32Component);
    if(!pixels.takeFrom(image, accepted, ImagePixels::Float32Component, reason))
        return false;

    std::string message;
    TIFF*       tif = createTiff(fileName, message);
    if(tif == nullptr)
    {
        fail(reason, "the file cannot be created", message);
        return false;
    }
    const UInt16 spp     = static_cast<UInt16>(pixels.channels);
    const bool   isFloat = pixels.component == ImagePixels::Float32Component;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<UInt32>(pixels.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<UInt32>(pixels.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<UInt16>(pixels.componentBytes() * 8));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, isFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if(spp == 2 || spp == 4)
    {
        const UInt16 extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    bool         ok       = true;
    const UInt64 rowBytes = pixels.rowBytes();
    for(Int32 y = 0; y < pixels.height && ok; ++y)
        ok = TIFFWriteScanline(tif, &pixels.data[static_cast<UInt64>(y) * rowBytes], static_cast<UInt32>(y), 0) == 1;
    if(ok)
        ok = TIFFFlush(tif) == 1;
    TIFFClose(tif);
    if(!ok)
    {
        // A half-written file would read as a broken image later.
        std::remove(fileName.c_str());
        fail(reason, "the file cannot be written", message);
    }
    return ok;
}

} // namespace OSG
