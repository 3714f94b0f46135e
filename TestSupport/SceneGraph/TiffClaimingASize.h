// A TIFF that lies about its size: one grey pixel written by libtiff, whose width and
// height entries are then changed to claim `width` x `height` pixels.
#pragma once

#include "OSGBaseTypes.h"

#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OSGTest
{

// `scratch` is a file the real one-pixel image is written to first.
inline std::vector<OSG::UInt8> tiffClaimingASize(const std::string& scratch, OSG::UInt32 width, OSG::UInt32 height)
{
    using OSG::UInt32;
    using OSG::UInt8;
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, OSG::UInt16(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, OSG::UInt16(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    UInt8 pixel = 9;
    TIFFWriteScanline(tif, &pixel, 0, 0);
    TIFFClose(tif);
    std::ifstream      in(scratch, std::ios::binary);
    std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian file: the directory's offset at byte 4, then its entry count and
    // 12-byte entries (tag, type, count, value).
    auto         u16 = [&bytes](size_t at) { return UInt32(bytes[at] | bytes[at + 1] << 8); };
    const size_t ifd = u16(4) | u16(6) << 16;
    for(UInt32 i = 0; i < u16(ifd); ++i)
    {
        const size_t entry = ifd + 2 + 12 * i;
        if(u16(entry) == TIFFTAG_IMAGEWIDTH || u16(entry) == TIFFTAG_IMAGELENGTH)
        {
            const UInt32 value       = u16(entry) == TIFFTAG_IMAGEWIDTH ? width : height;
            const UInt8  longValue[] = {
                 TIFF_LONG, 0, 1, 0, 0, 0, UInt8(value), UInt8(value >> 8), UInt8(value >> 16), UInt8(value >> 24)};
            std::memcpy(&bytes[entry + 2], longValue, sizeof(longValue));
        }
    }
    return bytes;
}

} // namespace OSGTest
