// The image formats read and written through stb: png, jpg/jpeg, bmp, tga (8-bit
// components; png also reads 16-bit) and hdr (32-bit float RGB).
#pragma once

#include "OSGImageFileType.h"

#include <memory>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING StbImageFileType : public ImageFileType
{
  public:
    enum FormatE
    {
        PNG,
        JPEG,
        BMP,
        TGA,
        HDR
    };

    explicit StbImageFileType(FormatE format);

    bool read(Image* image, const std::string& fileName, std::string& reason) override;
    bool write(const Image* image, const std::string& fileName, std::string& reason) override;
    bool readMemory(Image* image, const UInt8* data, UInt64 size, std::string& reason) override;

  private:
    FormatE _format;
};

// One type per format, in the order above.
OSG_SYSTEM_DLLMAPPING std::vector<std::unique_ptr<ImageFileType>> makeStbImageFileTypes();

} // namespace OSG
