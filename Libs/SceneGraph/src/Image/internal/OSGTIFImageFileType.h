// The TIFF image format through libtiff: reads and writes 8-bit and 16-bit integer and
// 32-bit float grey, grey + alpha, RGB and RGBA images (the float ones keep values
// outside 0..1); other 8-bit kinds (palette, tiles, ...) are read as RGBA.
#pragma once

#include "OSGImageFileType.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TIFImageFileType : public ImageFileType
{
  public:
    TIFImageFileType();

    bool read(Image* image, const std::string& fileName, std::string& reason) override;
    bool write(const Image* image, const std::string& fileName, std::string& reason) override;
};

} // namespace OSG
