// Small image files whose headers declare huge images, as a scene or model can name them:
// a PNG and a run-length HDR header followed by zeros, and a real fax-coded (CCITT G4)
// TIFF, whose blank rows take a few bits each. Readers must refuse them from the header,
// before any pixel buffer exists.
#pragma once

#include "OSGBaseTypes.h"

#include <tiffio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OSGTest
{

inline void appendBigEndian32(std::vector<OSG::UInt8>& bytes, OSG::UInt32 value)
{
    for(int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<OSG::UInt8>(value >> shift));
}

// A PNG header of `width` x `height` 8-bit pixels of the colour type (0 grey, 2 RGB,
// 3 palette, 4 grey and alpha, 6 RGBA), followed by zeros up to `fileBytes`.
inline std::vector<OSG::UInt8> pngClaiming(OSG::UInt32 width, OSG::UInt32 height, OSG::UInt8 colourType,
                                           std::size_t fileBytes)
{
    std::vector<OSG::UInt8> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendBigEndian32(b, 13);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    appendBigEndian32(b, width);
    appendBigEndian32(b, height);
    b.insert(b.end(), {8, colourType, 0, 0, 0}); // 8 bits, deflate, no interlace
    appendBigEndian32(b, 0);                     // CRC
    b.resize(std::max(b.size(), fileBytes), 0);
    return b;
}

// A Radiance HDR header of `width` x `height` run-length pixels, followed by zeros up to
// `fileBytes`.
inline std::vector<OSG::UInt8> hdrClaiming(OSG::UInt32 width, OSG::UInt32 height, std::size_t fileBytes)
{
    const std::string header =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    std::vector<OSG::UInt8> b(header.begin(), header.end());
    b.resize(std::max(b.size(), fileBytes), 0);
    return b;
}

// Writes a blank `width` x `height` bilevel TIFF, CCITT G4 coded (a few kilobytes for
// 16384 x 16384); false when libtiff cannot.
inline bool writeFaxTiff(const std::string& path, OSG::UInt32 width, OSG::UInt32 height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if(tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, OSG::UInt16(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, OSG::UInt16(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<OSG::UInt8> row((width + 7) / 8, 0);
    bool                    ok = true;
    for(OSG::UInt32 y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

} // namespace OSGTest
