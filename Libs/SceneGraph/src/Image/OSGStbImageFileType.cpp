#include "OSGStbImageFileType.h"

#include "OSGImageFileHandler.h"
#include "OSGImagePixels.h"
#include "OSGRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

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

// The bytes stb decodes: a file read through its descriptor as it goes, so the file is
// never held whole beside the decoder's buffers, or bytes in memory. Every decoding
// call starts again at the first byte (rewind()).
struct StbInput
{
    int          fd     = -1;
    const UInt8* data   = nullptr;
    UInt64       size   = 0; // the file as opened: bytes appended later are not read
    UInt64       pos    = 0;
    bool         failed = false;

    void rewind()
    {
        pos    = 0;
        failed = false;
    }
};

int readInput(void* user, char* out, int size)
{
    auto*        in   = static_cast<StbInput*>(user);
    const UInt64 want = std::min<UInt64>(size > 0 ? static_cast<UInt64>(size) : 0, in->size - in->pos);
    if(want == 0 || in->failed)
        return 0;
    if(in->data != nullptr)
    {
        std::memcpy(out, in->data + in->pos, want);
        in->pos += want;
        return static_cast<int>(want);
    }
    ssize_t got = -1;
    do
        got = ::pread(in->fd, out, want, static_cast<off_t>(in->pos));
    while(got < 0 && errno == EINTR);
    if(got <= 0)
    {
        in->failed = true;
        return 0;
    }
    in->pos += static_cast<UInt64>(got);
    return static_cast<int>(got);
}

void skipInput(void* user, int n)
{
    auto* in = static_cast<StbInput*>(user);
    if(n < 0)
        in->pos -= std::min<UInt64>(in->pos, static_cast<UInt64>(-static_cast<Int64>(n)));
    else
        in->pos += std::min<UInt64>(in->size - in->pos, static_cast<UInt64>(n));
}

int endOfInput(void* user)
{
    const auto* in = static_cast<const StbInput*>(user);
    return in->pos >= in->size || in->failed ? 1 : 0;
}

const stbi_io_callbacks InputCallbacks = {readInput, skipInput, endOfInput};

// The channels an image decodes to whose header stb describes with `channels`: stb adds
// an alpha channel to a grey or RGB PNG with a transparency chunk, which comes after the
// header its description stops at (and before the image data).
UInt32 decodedChannels(StbInput& in, int channels)
{
    static const UInt8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    UInt8              header[26];
    in.rewind();
    if(readInput(&in, reinterpret_cast<char*>(header), sizeof(header)) != sizeof(header) ||
       std::memcmp(header, signature, sizeof(signature)) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0 ||
       (header[25] != 0 && header[25] != 2)) // grey, RGB
        return static_cast<UInt32>(channels);
    in.pos = 33; // past the header chunk
    UInt8 chunk[8];
    while(readInput(&in, reinterpret_cast<char*>(chunk), sizeof(chunk)) == sizeof(chunk) &&
          std::memcmp(chunk + 4, "IDAT", 4) != 0)
    {
        if(std::memcmp(chunk + 4, "tRNS", 4) == 0)
            return static_cast<UInt32>(channels) + 1;
        const UInt64 length = UInt64(chunk[0]) << 24 | UInt64(chunk[1]) << 16 | UInt64(chunk[2]) << 8 | chunk[3];
        in.pos              = std::min(in.size, in.pos + length + 4); // data and CRC
    }
    return static_cast<UInt32>(channels);
}

// Decodes `in` into `image` with one copy of the pixels between stb and the image: the
// decoded rows are copied bottom row first into the block the image takes over.
bool decode(StbInput& in, Image* image, std::string& reason)
{
    if(in.size == 0)
    {
        reason = "the file is empty";
        return false;
    }
    if(in.size > 0x7FFFFFFF)
    {
        reason = "the file is larger than 2 GB";
        return false;
    }
    // The header alone first: the decoders allocate the declared size before they know
    // whether the data is there. A header stb cannot describe is left to the decoder,
    // which refuses it before allocating and says why.
    int w = 0, h = 0, channels = 0;
    in.rewind();
    const bool described = stbi_info_from_callbacks(&InputCallbacks, &in, &w, &h, &channels) != 0;
    in.rewind();
    const bool hdr = stbi_is_hdr_from_callbacks(&InputCallbacks, &in) != 0;
    in.rewind();
    const bool  wide = !hdr && stbi_is_16_bit_from_callbacks(&InputCallbacks, &in) != 0;
    ImagePixels pixels;
    pixels.component =
        hdr ? ImagePixels::Float32Component : (wide ? ImagePixels::UInt16Component : ImagePixels::UInt8Component);
    if(described && !ImagePixels::checkDeclaredSize(static_cast<UInt64>(w), static_cast<UInt64>(h),
                                                    decodedChannels(in, channels) * pixels.componentBytes(), in.size,
                                                    MaxPixelsPerByte, reason))
        return false;

    in.rewind();
    void* decoded = nullptr;
    if(hdr)
        decoded = stbi_loadf_from_callbacks(&InputCallbacks, &in, &w, &h, &channels, 0);
    else if(wide)
        decoded = stbi_load_16_from_callbacks(&InputCallbacks, &in, &w, &h, &channels, 0);
    else
        decoded = stbi_load_from_callbacks(&InputCallbacks, &in, &w, &h, &channels, 0);
    if(decoded == nullptr)
    {
        const char* why = stbi_failure_reason();
        reason          = std::string("the data is not valid (") + (why != nullptr ? why : "unknown") + ")";
        return false;
    }
    std::unique_ptr<void, void (*)(void*)> owner(decoded, stbi_image_free);
    if(!described && !ImagePixels::checkDeclaredSize(static_cast<UInt64>(w), static_cast<UInt64>(h),
                                                     static_cast<UInt32>(channels) * pixels.componentBytes(), in.size,
                                                     MaxPixelsPerByte, reason))
        return false;

    pixels.width     = w;
    pixels.height    = h;
    pixels.channels  = static_cast<UInt32>(channels);
    pixels.bottomUp  = true;
    const UInt64 row = pixels.rowBytes();
    pixels.data.reserve(row * static_cast<UInt64>(h));
    const UInt8* rows = static_cast<const UInt8*>(decoded);
    for(Int32 y = h - 1; y >= 0; --y)
        pixels.data.insert(pixels.data.end(), rows + static_cast<UInt64>(y) * row,
                           rows + static_cast<UInt64>(y + 1) * row);
    owner.reset();
    if(!pixels.moveInto(image))
    {
        reason = "the image cannot hold its pixels";
        return false;
    }
    return true;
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
    RegularFile file;
    if(!file.open(fileName, ImageFileHandler::the()->getMaxFileBytes(), reason))
        return false;
    StbInput in;
    in.fd   = file.getDescriptor();
    in.size = file.getSize();
    return decode(in, image, reason);
}

bool StbImageFileType::readMemory(Image* image, const UInt8* data, UInt64 size, std::string& reason)
{
    StbInput in;
    in.data = data;
    in.size = size;
    return decode(in, image, reason);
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
