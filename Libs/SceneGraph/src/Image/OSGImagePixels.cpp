/*
 * Carries pixels between an Image and a plain block of interleaved rows that the file formats
 * decode into and encode from. For reading, a format passes the declared size through
 * checkDeclaredSize before it allocates, fills the block, and hands it to the image with moveInto.
 * For writing, takeFrom copies the image into the block top row first, in RGB order, and convertTo
 * changes the component type when the format does not accept the image's own. The block's width,
 * height, channels and component must match the length of its data throughout, since every offset
 * is computed from them.
 */
#include "OSGImagePixels.h"

#include "OSGImage.h"
#include "OSGImageFileHandler.h"
#include "OSGRegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OSG
{

namespace
{

// Widens a 16-bit half float to 32 bits without loss. Exponent 0 holds zero and the subnormals,
// which have no implicit leading bit; 31 holds infinity and NaN. Example: 0x3C00 has exponent 15
// and mantissa 0, giving 1024 * 2^-10 = 1.
Real32 halfToFloat(UInt16 h)
{
    const UInt32 sign     = (h >> 15) & 0x1;
    const Int32  exponent = (h >> 10) & 0x1F;
    const UInt32 mantissa = h & 0x3FF;
    Real32       value;
    if(exponent == 0)
        value = std::ldexp(static_cast<Real32>(mantissa), -24);
    else if(exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(static_cast<Real32>(mantissa + 0x400), exponent - 25);
    return sign != 0 ? -value : value;
}

Real32 clamp01(Real32 v)
{
    // NaN goes to 0 as well.
    return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

// Reads component `i` of the block as a float in 0..1 (integers) or as stored (floats).
Real32 readFloat(const ImagePixels& px, UInt64 i)
{
    switch(px.component)
    {
    case ImagePixels::UInt8Component:
        return px.data[i] / 255.f;
    case ImagePixels::UInt16Component: {
        UInt16 v;
        // The block is a byte array, so wider components are copied out rather than read through a
        // cast pointer.
        std::memcpy(&v, &px.data[i * 2], 2);
        return v / 65535.f;
    }
    default: {
        Real32 v;
        std::memcpy(&v, &px.data[i * 4], 4);
        return v;
    }
    }
}

struct SourceLayout
{
    UInt32 channels = 0;
    bool   swapRB   = false;
};

// Gives the channel count and order of a pixel format, or false for one without a file form.
// Alpha, intensity, luminance and depth all become one plain channel, so a file does not tell them
// apart.
bool sourceLayout(UInt32 pixelFormat, SourceLayout& layout)
{
    switch(pixelFormat)
    {
    case Image::OSG_A_PF:
    case Image::OSG_I_PF:
    case Image::OSG_L_PF:
    case Image::OSG_DEPTH_PF:
        layout.channels = 1;
        return true;
    case Image::OSG_LA_PF:
        layout.channels = 2;
        return true;
    case Image::OSG_RGB_PF:
    case Image::OSG_RGB32F_PF:
    case Image::OSG_RGB16F_PF:
        layout.channels = 3;
        return true;
    case Image::OSG_BGR_PF:
        layout.channels = 3;
        layout.swapRB   = true;
        return true;
    case Image::OSG_RGBA_PF:
    case Image::OSG_RGBA32F_PF:
    case Image::OSG_RGBA16F_PF:
        layout.channels = 4;
        return true;
    case Image::OSG_BGRA_PF:
        layout.channels = 4;
        layout.swapRB   = true;
        return true;
    default:
        return false;
    }
}

} // namespace

UInt32 ImagePixels::componentBytes() const
{
    return component == UInt8Component ? 1 : (component == UInt16Component ? 2 : 4);
}

UInt64 ImagePixels::rowBytes() const
{
    return static_cast<UInt64>(width) * channels * componentBytes();
}

// Checks a size from a file header before memory is spent on it; `reason` is set only on refusal.
// A `pixelsPerByte` of 0 skips the comparison with the file's length. Example: at 1/3 pixel per
// byte (raw 24-bit data), 20000 bytes hold 6666 pixels, so 100 x 100 is refused.
bool ImagePixels::checkDeclaredSize(UInt64 w, UInt64 h, UInt32 bytesPerPixel, UInt64 fileBytes, double pixelsPerByte,
                                    std::string& reason)
{
    const std::string size   = std::to_string(w) + " x " + std::to_string(h);
    const UInt64      budget = ImageFileHandler::the()->getDecodeBudget();
    // This test must come first: with both sides below 2^31, the products w * h below cannot
    // overflow 64 bits.
    if(w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        reason = "the image has no valid size (" + size + ")";
    else if(w * h > MaxPixels)
        reason = "the declared size " + size + " is beyond the limit of " + std::to_string(MaxPixels) + " pixels";
    else if(pixelsPerByte > 0 && static_cast<double>(w * h) > static_cast<double>(fileBytes) * pixelsPerByte)
        reason = "the file's " + std::to_string(fileBytes) + " bytes of data cannot hold the declared size " + size;
    else if(static_cast<double>(w * h) * bytesPerPixel > static_cast<double>(budget))
    {
        std::string decoded, allowed;
        RegularFile::formatSizes(w * h * bytesPerPixel, budget, decoded, allowed);
        reason = "the declared size " + size + " decodes to " + decoded + ", beyond the budget of " + allowed +
                 " for one image (OSG_IMAGE_BUDGET_MIB sets it)";
    }
    else
        return true;
    return false;
}

// Sets the shape and a zero-filled block to match, dropping earlier pixels. `bottomUp` is not
// touched, so callers set it themselves.
void ImagePixels::allocate(Int32 w, Int32 h, UInt32 c, ComponentE comp)
{
    width     = w;
    height    = h;
    channels  = c;
    component = comp;
    data.assign(rowBytes() * static_cast<UInt64>(std::max(h, 0)), 0);
}

// Hands the block to the image, flipping it first if needed, because images keep the bottom row
// first. A block whose length disagrees with its shape is refused unchanged; after the hand-over
// `data` must not be relied on.
bool ImagePixels::moveInto(Image* image)
{
    static const UInt32 formats[] = {Image::OSG_L_PF, Image::OSG_LA_PF, Image::OSG_RGB_PF, Image::OSG_RGBA_PF};
    if(image == nullptr || width < 1 || height < 1 || channels < 1 || channels > 4 ||
       data.size() != rowBytes() * static_cast<UInt64>(height))
        return false;

    const Int32 type = component == UInt8Component    ? Image::OSG_UINT8_IMAGEDATA
                       : component == UInt16Component ? Image::OSG_UINT16_IMAGEDATA
                                                      : Image::OSG_FLOAT32_IMAGEDATA;
    if(!bottomUp)
    {
        const UInt64 row = rowBytes();
        // Swaps rows in place, so no second block is needed. With height 5, rows 0 and 4 and rows
        // 1 and 3 change places and row 2 stays.
        for(Int32 y = 0; y < height / 2; ++y)
            std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(y * row),
                             data.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                             data.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
        bottomUp = true;
    }
    return image->setPixels(formats[channels - 1], width, height, std::move(data), type);
}

// Converts by way of floats in 0..1, so float values outside that range are clamped when going to
// integers: 1.7 becomes 255 in 8 bits. Going to floats, nothing is clamped. Old and new blocks
// exist together until the end.
void ImagePixels::convertTo(ComponentE comp)
{
    if(comp == component)
        return;
    const UInt64 count = static_cast<UInt64>(width) * static_cast<UInt64>(height) * channels;
    ImagePixels  result;
    result.allocate(width, height, channels, comp);
    result.bottomUp = bottomUp;
    for(UInt64 i = 0; i < count; ++i)
    {
        const Real32 v = readFloat(*this, i);
        if(comp == UInt8Component)
        {
            // 16 to 8 bits keeps the top byte's rounding exact (65535 -> 255).
            result.data[i] = static_cast<UInt8>(std::lround(clamp01(v) * 255.f));
        }
        else if(comp == UInt16Component)
        {
            const UInt16 out = static_cast<UInt16>(std::lround(clamp01(v) * 65535.f));
            std::memcpy(&result.data[i * 2], &out, 2);
        }
        else
            std::memcpy(&result.data[i * 4], &v, 4);
    }
    *this = std::move(result);
}

// Fills this block from the image. `accepted` is a set of bit() values; only a component type
// outside it is converted, to `fallback`, which should therefore be one the format takes.
bool ImagePixels::takeFrom(const Image* image, UInt32 accepted, ComponentE fallback, std::string& reason)
{
    if(image == nullptr || !image->hasData() || image->getWidth() < 1)
    {
        reason = "the image has no pixel data";
        return false;
    }
    // The rows are read as the size fields say.
    if(!image->checkPixels(&reason))
        return false;
    SourceLayout layout;
    if(!sourceLayout(image->getPixelFormat(), layout))
    {
        reason = "its pixel format has no file form";
        return false;
    }

    ComponentE  comp;
    const Int32 type = image->getDataType();
    switch(type)
    {
    case Image::OSG_UINT8_IMAGEDATA:
        comp = UInt8Component;
        break;
    case Image::OSG_UINT16_IMAGEDATA:
        comp = UInt16Component;
        break;
    case Image::OSG_FLOAT16_IMAGEDATA:
    case Image::OSG_FLOAT32_IMAGEDATA:
        comp = Float32Component;
        break;
    default:
        reason = "its component type has no file form";
        return false;
    }

    allocate(image->getWidth(), image->getHeight(), layout.channels, comp);
    const UInt8* src      = image->getData(0, 0, 0);
    const UInt32 srcBytes = Image::getComponentSize(type);
    // Source rows are taken as packed, without padding. The source size is kept apart from the
    // block's because a half float takes 2 bytes in the image but 4 here.
    const UInt64 srcRow   = static_cast<UInt64>(width) * channels * srcBytes;
    const UInt64 dstRow   = rowBytes();
    const UInt32 dstBytes = componentBytes();
    for(Int32 y = 0; y < height; ++y)
    {
        // Files store the top row first; images the bottom row.
        const UInt8* srcLine = src + static_cast<UInt64>(height - 1 - y) * srcRow;
        UInt8*       dstLine = &data[static_cast<UInt64>(y) * dstRow];
        for(Int32 x = 0; x < width; ++x)
        {
            for(UInt32 c = 0; c < channels; ++c)
            {
                UInt32 from = c;
                // Channels 0 and 2 trade places and 1 stays; alpha, channel 3, is never moved.
                if(layout.swapRB && c < 3)
                    from = 2 - c;
                const UInt8* s = srcLine + (static_cast<UInt64>(x) * channels + from) * srcBytes;
                UInt8*       d = dstLine + (static_cast<UInt64>(x) * channels + c) * dstBytes;
                if(type == Image::OSG_FLOAT16_IMAGEDATA)
                {
                    UInt16 h;
                    std::memcpy(&h, s, 2);
                    const Real32 f = halfToFloat(h);
                    std::memcpy(d, &f, 4);
                }
                else
                    std::memcpy(d, s, dstBytes);
            }
        }
    }
    // Runs last, as convertTo needs the complete block. An 8-bit image written as HDR, for
    // instance, becomes float here.
    if((accepted & bit(component)) == 0)
        convertTo(fallback);
    return true;
}

} // namespace OSG
