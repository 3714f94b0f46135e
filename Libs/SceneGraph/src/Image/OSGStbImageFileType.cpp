#include "OSGStbImageFileType.h"

#include "OSGImagePixels.h"

#include <cstring>
#include <fstream>
#include <iterator>

// The stb implementations live here, private to the library (static functions), so
// they never clash with another copy of stb in the process.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_GIF
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STBI_NO_PNM
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace OSG
{

namespace
{

const Int32 JpegQuality = 90;

// The most pixels one byte of any format read here can decode to: one bit per pixel
// through deflate at its highest ratio (1032:1). Run lengths, JPEG blocks and the other
// formats stay below it.
const double MaxPixelsPerByte = 8.0 * 1032.0;

struct FormatInfo
{
    const char*              name;
    std::vector<std::string> suffixes;
};

const FormatInfo& formatInfo(StbImageFileType::FormatE format)
{
    static const FormatInfo infos[] = {
        {"PNG", {"png"}}, {"JPEG", {"jpg", "jpeg"}}, {"BMP", {"bmp"}}, {"TGA", {"tga"}}, {"HDR", {"hdr"}}};
    return infos[format];
}

bool readFile(const std::string& fileName, std::vector<UInt8>& bytes)
{
    std::ifstream in(fileName, std::ios::binary);
    if(!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& fileName, const std::vector<UInt8>& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if(!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

void collect(void* context, void* data, int size)
{
    auto*        bytes = static_cast<std::vector<UInt8>*>(context);
    const UInt8* begin = static_cast<const UInt8*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

} // namespace

StbImageFileType::StbImageFileType(FormatE format)
    : ImageFileType(formatInfo(format).name, formatInfo(format).suffixes, OSG_READ_SUPPORTED | OSG_WRITE_SUPPORTED),
      _format(format)
{}

bool StbImageFileType::read(Image* image, const std::string& fileName, std::string& reason)
{
    std::vector<UInt8> bytes;
    if(!readFile(fileName, bytes))
    {
        reason = "the file cannot be opened";
        return false;
    }
    return readMemory(image, bytes.data(), bytes.size(), reason);
}

bool StbImageFileType::readMemory(Image* image, const UInt8* data, UInt64 size, std::string& reason)
{
    if(size == 0)
    {
        reason = "the file is empty";
        return false;
    }
    if(size > 0x7FFFFFFF)
    {
        reason = "the file is larger than 2 GB";
        return false;
    }
    const UInt8* buffer = data;
    const int    length = static_cast<int>(size);
    int          w = 0, h = 0, channels = 0;
    // The header alone first: the decoders allocate the declared size before they
    // know whether the data is there.
    if(stbi_info_from_memory(buffer, length, &w, &h, &channels) &&
       !ImagePixels::checkDeclaredSize(static_cast<UInt64>(w), static_cast<UInt64>(h), size, MaxPixelsPerByte, reason))
        return false;
    ImagePixels pixels;
    void*       decoded = nullptr;
    if(stbi_is_hdr_from_memory(buffer, length))
    {
        decoded          = stbi_loadf_from_memory(buffer, length, &w, &h, &channels, 0);
        pixels.component = ImagePixels::Float32Component;
    }
    else if(stbi_is_16_bit_from_memory(buffer, length))
    {
        decoded          = stbi_load_16_from_memory(buffer, length, &w, &h, &channels, 0);
        pixels.component = ImagePixels::UInt16Component;
    }
    else
    {
        decoded          = stbi_load_from_memory(buffer, length, &w, &h, &channels, 0);
        pixels.component = ImagePixels::UInt8Component;
    }
    if(decoded == nullptr)
    {
        const char* why = stbi_failure_reason();
        reason          = std::string("the data is not valid (") + (why != nullptr ? why : "unknown") + ")";
        return false;
    }

    pixels.allocate(w, h, static_cast<UInt32>(channels), pixels.component);
    std::memcpy(pixels.data.data(), decoded, pixels.data.size());
    stbi_image_free(decoded);
    if(!pixels.storeIn(image))
    {
        reason = "the image cannot hold its pixels";
        return false;
    }
    return true;
}

bool StbImageFileType::write(const Image* image, const std::string& fileName, std::string& reason)
{
    ImagePixels pixels;
    const bool  isHdr  = _format == HDR;
    const auto  wanted = isHdr ? ImagePixels::Float32Component : ImagePixels::UInt8Component;
    if(!pixels.takeFrom(image, ImagePixels::bit(wanted), wanted, reason))
        return false;

    std::vector<UInt8> bytes;
    const int          w    = pixels.width;
    const int          h    = pixels.height;
    const int          comp = static_cast<int>(pixels.channels);
    const void*        data = pixels.data.data();
    int                ok   = 0;
    switch(_format)
    {
    case PNG:
        ok = stbi_write_png_to_func(collect, &bytes, w, h, comp, data, static_cast<int>(pixels.rowBytes()));
        break;
    case JPEG:
        ok = stbi_write_jpg_to_func(collect, &bytes, w, h, comp, data, JpegQuality);
        break;
    case BMP:
        ok = stbi_write_bmp_to_func(collect, &bytes, w, h, comp, data);
        break;
    case TGA:
        ok = stbi_write_tga_to_func(collect, &bytes, w, h, comp, data);
        break;
    case HDR:
        ok = stbi_write_hdr_to_func(collect, &bytes, w, h, comp, static_cast<const float*>(data));
        break;
    }
    if(ok == 0)
    {
        reason = "the encoder refused the image";
        return false;
    }
    if(!writeFile(fileName, bytes))
    {
        reason = "the file cannot be written";
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<ImageFileType>> makeStbImageFileTypes()
{
    std::vector<std::unique_ptr<ImageFileType>> types;
    for(StbImageFileType::FormatE format : {StbImageFileType::PNG, StbImageFileType::JPEG, StbImageFileType::BMP,
                                            StbImageFileType::TGA, StbImageFileType::HDR})
        types.emplace_back(new StbImageFileType(format));
    return types;
}

} // namespace OSG
