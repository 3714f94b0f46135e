/*
 * Keeps the size fields of an image and its pixel bytes in step. The setters for format and size
 * go through reformat() to set(), which checks the layout, builds the new pixels and only then
 * passes both to store(); setPixels() takes the same path without a copy. Allocation, checking and
 * addressing all share the byte arithmetic of chainSize(), so the three agree on where a level
 * starts. getData(), editData() and setSubData() find their bytes through dataOffset(). changed()
 * tests the result with checkPixels() and then tells the GL side, which the destructor does too.
 */
#include "OSGImage.h"

#include "OSGImageGL.h"
#include "OSGLog.h"
#include "OSGName.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace OSG
{

namespace
{
// Each level halves the one before, rounding down, but no side drops below 1: a 4 x 1 image has
// the levels 4 x 1, 2 x 1 and 1 x 1, where 1 >> 1 gives 0 and is raised to 1.
Int32 levelExtent(Int32 size, Int32 mipmap)
{
    return std::max(1, size >> mipmap);
}

// Bytes of one level of an image of that size (none for a width of 0).
UInt64 levelSize(Int32 width, Int32 height, Int32 depth, Int32 bpp, Int32 mipmap)
{
    // Without this test levelExtent() would raise a width of 0 to 1, and an empty image would be
    // counted as having bytes.
    if(mipmap < 0 || width <= 0)
        return 0;
    // The cast comes first so that the whole product is made in 64 bits: 32768 x 32768 pixels of 4
    // bytes are 4 GiB, more than 32 bits hold.
    return static_cast<UInt64>(levelExtent(width, mipmap)) * levelExtent(height, mipmap) * levelExtent(depth, mipmap) *
           static_cast<UInt64>(bpp);
}

// Bytes of the first `levels` levels, i.e. the offset of level `levels` within a side.
UInt64 chainSize(Int32 width, Int32 height, Int32 depth, Int32 bpp, Int32 levels)
{
    UInt64 size = 0;
    // For 4 x 2 pixels of 4 bytes and 3 levels this adds 32 + 8 + 4 = 44 bytes; with `levels` 1 it
    // gives 32, which is where level 1 starts.
    for(Int32 level = 0; level < levels; ++level)
        size += levelSize(width, height, depth, bpp, level);
    return size;
}
} // namespace

Image::Image() = default;

// Image has no data members of its own, so the base copy constructor does all the copying.
Image::Image(const Image& source) : Inherited(source) {}

Image::~Image()
{
    // Called from the destructor body, while the fields and pixels of the base class still exist.
    imageGLDestroyed(this);
}

UInt32 Image::getComponents(UInt32 pixelFormat)
{
    switch(pixelFormat)
    {
    case OSG_A_PF:
    case OSG_I_PF:
    case OSG_L_PF:
    case OSG_DEPTH_PF:
    // Depth and stencil are packed into one value, so they count as one component here, not two.
    case OSG_DEPTH_STENCIL_PF:
        return 1;
    case OSG_LA_PF:
        return 2;
    case OSG_RGB_PF:
    case OSG_BGR_PF:
    case OSG_RGB32F_PF:
    case OSG_RGB16F_PF:
        return 3;
    case OSG_RGBA_PF:
    case OSG_BGRA_PF:
    case OSG_RGBA32F_PF:
    case OSG_RGBA16F_PF:
        return 4;
    default:
        return 0;
    }
}

UInt32 Image::getFormatComponents(UInt32 glFormat)
{
    switch(glFormat)
    {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_RED_INTEGER:
        return 1;
    case GL_RG:
    case GL_RG_INTEGER:
        return 2;
    case GL_RGB_INTEGER:
    case GL_BGR_INTEGER:
        return 3;
    case GL_RGBA_INTEGER:
    case GL_BGRA_INTEGER:
        return 4;
    default:
        // The cases above are the formats that only name a transfer; the rest are pixel formats as
        // well, and an unknown one ends as 0 there.
        return getComponents(glFormat);
    }
}

UInt32 Image::getComponentSize(Int32 dataType)
{
    switch(dataType)
    {
    case OSG_UINT8_IMAGEDATA:
        return 1;
    case OSG_UINT16_IMAGEDATA:
    case OSG_INT16_IMAGEDATA:
    case OSG_FLOAT16_IMAGEDATA:
        return 2;
    case OSG_UINT32_IMAGEDATA:
    case OSG_INT32_IMAGEDATA:
    case OSG_FLOAT32_IMAGEDATA:
    // The size of the whole packed value, 24 bits of depth and 8 of stencil, not of one of its
    // parts.
    case OSG_UINT24_8_IMAGEDATA:
        return 4;
    default:
        return 0;
    }
}

bool Image::set(UInt32 pixelFormat, Int32 width, Int32 height, Int32 depth, Int32 mipmapCount, Int32 frameCount,
                Real64 frameDelay, const UInt8* data, Int32 type, bool allocMem, Int32 sideCount)
{
    // The members are filled by position, and many are Int32, so a changed order in Layout would
    // still compile and mix up the values. The order must match the struct in the header.
    const Layout layout{pixelFormat, width, height, depth, mipmapCount, frameCount, frameDelay, type, sideCount};
    UInt64       size = 0;
    if(!checkLayout(layout, allocMem, size))
        return false;

    // The new pixels are made before anything changes, so an image that does not fit keeps
    // what it had.
    std::vector<UInt8> values;
    // Without memory `values` stays empty, and store() then drops the pixels the image had, which
    // makes hasData() false.
    if(allocMem)
    {
        // Both std::bad_alloc and the std::length_error of a vector that is too long derive from
        // std::exception, so either ends as a warning and false.
        try
        {
            // `data` must hold `size` bytes. It may point into this image's own pixels, since they
            // are copied before store() replaces them.
            if(data != nullptr)
                values.assign(data, data + size);
            else
                values.resize(size, 0);
        }
        catch(const std::exception&)
        {
            SWARNING << "Image::set: the " << size << " bytes of a " << width << " x " << height << " x " << depth
                     << " image do not fit into memory." << std::endl;
            return false;
        }
    }
    store(layout, values);
    return true;
}

bool Image::setPixels(UInt32 pixelFormat, Int32 width, Int32 height, std::vector<UInt8>&& pixels, Int32 type)
{
    const Layout layout{pixelFormat, width, height, 1, 1, 1, 0.0, type, 1};
    UInt64       size = 0;
    if(!checkLayout(layout, true, size))
        return false;
    // Only an exact match is taken, because checkPixels() later demands that same byte count. The
    // caller keeps its pixels on failure, as nothing has been moved out of the vector yet.
    if(pixels.size() != size)
    {
        SWARNING << "Image::setPixels: " << pixels.size() << " bytes given where a " << width << " x " << height
                 << " image needs " << size << "." << std::endl;
        return false;
    }
    // Swaps the buffer in, so the caller's vector is empty afterwards.
    store(layout, pixels);
    return true;
}

bool Image::checkLayout(const Layout& layout, bool allocMem, UInt64& size)
{
    // Both lookups return 0 for an unknown value. That has to be refused first, since 0 bytes per
    // pixel would make every size below come out as 0.
    const UInt32 components = getComponents(layout.pixelFormat);
    const UInt32 compSize   = getComponentSize(layout.type);
    if(components == 0 || compSize == 0)
    {
        SWARNING << "Image::set: unknown pixel format 0x" << std::hex << layout.pixelFormat << " or data type 0x"
                 << layout.type << std::dec << "." << std::endl;
        return false;
    }
    // Width alone may be 0, which makes an empty image of 0 bytes. The level limit follows the
    // largest side: 8 x 2 x 1 allows 4 levels, and a count of 5 is refused.
    if(layout.width < 0 || layout.height < 1 || layout.depth < 1 || layout.mipmapCount < 1 || layout.frameCount < 1 ||
       layout.sideCount < 1 || layout.mipmapCount > getMaxMipMapCount(layout.width, layout.height, layout.depth))
    {
        SWARNING << "Image::set: invalid size " << layout.width << " x " << layout.height << " x " << layout.depth
                 << " (" << layout.mipmapCount << " levels, " << layout.frameCount << " frames, " << layout.sideCount
                 << " sides)." << std::endl;
        return false;
    }

    // Every level is at most as large as the first, so this bounds the whole image; checked in
    // floating point because the exact byte count can overflow 64 bits.
    const double bound = static_cast<double>(layout.width) * layout.height * layout.depth * bytesPerPixel(layout) *
                         layout.mipmapCount * layout.frameCount * layout.sideCount;
    // Images without client memory skip this test, as nothing is allocated for them.
    if(allocMem && bound > static_cast<double>(std::vector<UInt8>().max_size()))
    {
        SWARNING << "Image::set: the pixels of a " << layout.width << " x " << layout.height << " x " << layout.depth
                 << " image do not fit into memory." << std::endl;
        return false;
    }
    // Frames and sides are all of equal size, so the bytes of one side are simply multiplied: 44
    // bytes, 6 sides and 2 frames make 528.
    size = chainSize(layout.width, layout.height, layout.depth, bytesPerPixel(layout), layout.mipmapCount) *
           static_cast<UInt64>(layout.sideCount) * static_cast<UInt64>(layout.frameCount);
    return true;
}

Int32 Image::bytesPerPixel(const Layout& layout)
{
    // Packed depth-stencil pixels are one 32-bit value whatever the component type says.
    if(layout.pixelFormat == OSG_DEPTH_STENCIL_PF)
        return 4;
    return static_cast<Int32>(getComponents(layout.pixelFormat) * getComponentSize(layout.type));
}

void Image::store(const Layout& layout, std::vector<UInt8>& values)
{
    const Int32  bpp       = bytesPerPixel(layout);
    const UInt64 sideSize  = chainSize(layout.width, layout.height, layout.depth, bpp, layout.mipmapCount);
    const UInt64 frameSize = sideSize * static_cast<UInt64>(layout.sideCount);
    // The base setters are named explicitly because Image has its own of the same names. Those
    // would go through reformat() and set() back into store() without end.
    ImageBase::setPixelFormat(layout.pixelFormat);
    ImageBase::setDataType(layout.type);
    ImageBase::setWidth(layout.width);
    ImageBase::setHeight(layout.height);
    ImageBase::setDepth(layout.depth);
    // A height or depth of 1 does not count as a dimension: 16 x 1 x 1 is 1D, 16 x 4 x 1 is 2D,
    // and a depth above 1 is 3D whatever the height.
    setDimension(layout.depth > 1 ? 3 : (layout.height > 1 ? 2 : 1));
    setComponentSize(static_cast<Int32>(getComponentSize(layout.type)));
    setBpp(bpp);
    setMipMapCount(layout.mipmapCount);
    setFrameCount(layout.frameCount);
    setFrameDelay(layout.frameDelay);
    setSideCount(layout.sideCount);
    const UInt64 int32Max = 0x7FFFFFFF;
    // The fields are Int32, so sizes from 2 GiB up are stored as 2147483647. dataOffset() works
    // out the true size itself and does not read them.
    setSideSize(static_cast<Int32>(std::min(sideSize, int32Max)));
    setFrameSize(static_cast<Int32>(std::min(frameSize, int32Max)));
    // After the swap `values` holds the old pixels; clearing and shrinking it gives their memory
    // up here instead of when the caller lets go of the vector.
    editMFPixel()->getValues().swap(values);
    values.clear();
    values.shrink_to_fit();
}

bool Image::reformat(UInt32 pixelFormat, Int32 width, Int32 height, Int32 depth, Int32 dataType)
{
    // The level count is kept, so a smaller size can fail: an 8 x 8 image with 4 levels cannot
    // become 4 x 4, which has only 3. Memory is asked for only if the image holds pixels now, so
    // one that was emptied by a width of 0 grows back without any.
    return set(pixelFormat, width, height, depth, getMipMapCount(), getFrameCount(), getFrameDelay(), nullptr, dataType,
               hasData(), getSideCount());
}

bool Image::setPixelFormat(UInt32 pixelFormat)
{
    return reformat(pixelFormat, getWidth(), getHeight(), getDepth(), getDataType());
}

bool Image::setDataType(Int32 dataType)
{
    return reformat(getPixelFormat(), getWidth(), getHeight(), getDepth(), dataType);
}

bool Image::setWidth(Int32 width)
{
    return reformat(getPixelFormat(), width, getHeight(), getDepth(), getDataType());
}

bool Image::setHeight(Int32 height)
{
    return reformat(getPixelFormat(), getWidth(), height, getDepth(), getDataType());
}

bool Image::setDepth(Int32 depth)
{
    return reformat(getPixelFormat(), getWidth(), getHeight(), depth, getDataType());
}

bool Image::setSize(Int32 width, Int32 height, Int32 depth)
{
    return reformat(getPixelFormat(), width, height, depth, getDataType());
}

bool Image::hasAlphaChannel() const
{
    switch(getPixelFormat())
    {
    case OSG_A_PF:
    // Intensity counts as alpha, because OpenGL uses its one value for all four channels.
    case OSG_I_PF:
    case OSG_LA_PF:
    case OSG_RGBA_PF:
    case OSG_BGRA_PF:
    case OSG_RGBA32F_PF:
    case OSG_RGBA16F_PF:
        return true;
    default:
        return false;
    }
}

UInt64 Image::getLevelSize(Int32 mipmap) const
{
    return levelSize(getWidth(), getHeight(), getDepth(), getBpp(), mipmap);
}

Int32 Image::getMaxMipMapCount(Int32 width, Int32 height, Int32 depth)
{
    Int32 largest = std::max(width, std::max(height, depth));
    Int32 levels  = 1;
    // Counts the halvings down to 1: a largest side of 5 goes 5, 2, 1 and gives 3 levels. Sides of
    // 0 or 1 give 1.
    while(largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool Image::checkPixels(std::string* why) const
{
    std::ostringstream problem;
    if(!hasData())
    {
        // Nothing to read past; only the level count bounds the upload's loop.
        if(getMipMapCount() > 1 && getMipMapCount() > getMaxMipMapCount(getWidth(), getHeight(), getDepth()))
        {
            problem << getMipMapCount() << " mipmap levels are more than a " << getWidth() << " x " << getHeight()
                    << " x " << getDepth() << " image has";
            if(why != nullptr)
                *why = problem.str();
            return false;
        }
        return true;
    }
    const UInt32 components = getComponents(getPixelFormat());
    const UInt32 compSize   = getComponentSize(getDataType());
    // Must follow the same rule as bytesPerPixel(), or images made by set() would fail here.
    const Int32  bpp        = getPixelFormat() == OSG_DEPTH_STENCIL_PF ? 4 : static_cast<Int32>(components * compSize);
    // The order of the tests matters: the byte count at the end relies on a known format, on
    // getBpp() being equal to `bpp`, and on counts that the earlier branches have found valid.
    // Only the first mismatch is reported.
    if(components == 0 || compSize == 0)
        problem << "the pixel format 0x" << std::hex << getPixelFormat() << " or data type 0x" << getDataType()
                << std::dec << " is unknown";
    else if(getBpp() != bpp)
        problem << "bpp is " << getBpp() << " where the pixel format and data type make " << bpp;
    else if(getWidth() < 0 || getHeight() < 1 || getDepth() < 1 || getFrameCount() < 1 || getSideCount() < 1 ||
            getMipMapCount() < 1)
        problem << "the size " << getWidth() << " x " << getHeight() << " x " << getDepth() << " with "
                << getMipMapCount() << " levels, " << getFrameCount() << " frames and " << getSideCount()
                << " sides is invalid";
    else if(getMipMapCount() > getMaxMipMapCount(getWidth(), getHeight(), getDepth()))
        problem << getMipMapCount() << " mipmap levels are more than a " << getWidth() << " x " << getHeight() << " x "
                << getDepth() << " image has";
    else
    {
        // The bound first: the exact byte count of forged sizes can overflow 64 bits.
        const double bound = static_cast<double>(getWidth()) * getHeight() * getDepth() * bpp * getMipMapCount() *
                             getFrameCount() * getSideCount();
        // 1e18 lies well below 2^64 (about 1.8e19), so the exact count is only worked out where it
        // cannot wrap. Beyond that 0 stands for too large; it never equals the stored size,
        // because an image without data has returned above.
        const UInt64 needed = bound > 1e18 ? 0
                                           : levelOffset(getMipMapCount()) * static_cast<UInt64>(getSideCount()) *
                                                 static_cast<UInt64>(getFrameCount());
        if(needed != _mfPixel.size())
        {
            problem << "the pixel data holds " << _mfPixel.size() << " bytes where a " << getWidth() << " x "
                    << getHeight() << " x " << getDepth() << " image of " << bpp << " bytes per pixel with "
                    << getMipMapCount() << " levels, " << getFrameCount() << " frames and " << getSideCount()
                    << " sides needs ";
            if(needed == 0)
                problem << "more than fits into memory";
            else
                problem << needed;
        }
    }
    // Nothing written to the stream means that no test failed.
    if(problem.tellp() == 0)
        return true;
    if(why != nullptr)
        *why = problem.str();
    return false;
}

UInt64 Image::levelOffset(Int32 mipmap) const
{
    return chainSize(getWidth(), getHeight(), getDepth(), getBpp(), mipmap);
}

Int64 Image::dataOffset(Int32 mipmap, Int32 frame, Int32 side) const
{
    if(!hasData() || mipmap < 0 || mipmap >= getMipMapCount() || frame < 0 || frame >= getFrameCount() || side < 0 ||
       side >= getSideCount())
    {
        return -1;
    }
    // Computed from the size: the Int32 size fields cannot hold images of 2 GB and more.
    const UInt64 sideSize = levelOffset(getMipMapCount());
    const UInt64 offset =
        (static_cast<UInt64>(frame) * static_cast<UInt64>(getSideCount()) + static_cast<UInt64>(side)) * sideSize +
        levelOffset(mipmap);
    // The fields can be edited apart from the data, so an offset past the stored bytes is refused
    // here as well.
    return offset < _mfPixel.size() ? static_cast<Int64>(offset) : -1;
}

const UInt8* Image::getData(Int32 mipmap, Int32 frame, Int32 side) const
{
    const Int64 offset = dataOffset(mipmap, frame, side);
    // The pointer is good only until the pixels are replaced: set(), setPixels() and the size
    // setters swap in another buffer.
    return offset < 0 ? nullptr : _mfPixel.getValues().data() + offset;
}

UInt8* Image::editData(Int32 mipmap, Int32 frame, Int32 side)
{
    const Int64 offset = dataOffset(mipmap, frame, side);
    // Tested before the field is opened for editing, so a request for a level that does not exist
    // records no change.
    if(offset < 0)
        return nullptr;
    return editMFPixel()->getValues().data() + offset;
}

bool Image::setSubData(Int32 x, Int32 y, Int32 z, UInt32 srcW, UInt32 srcH, UInt32 srcD, const UInt8* src)
{
    if(src == nullptr || !hasData())
        return false;

    // The overlap of [x, x + srcW) x [y, y + srcH) x [z, z + srcD) with the image, in
    // 64 bits so that no sum wraps.
    const Int64 w = getWidth(), h = getHeight(), d = getDepth();
    // The start is raised to 0 and the end lowered to the image size. With x = -2, srcW = 5 and a
    // width of 4 this gives x0 = 0 and x1 = 3, so three pixels per row are copied.
    const Int64 x0 = std::max<Int64>(x, 0), x1 = std::min<Int64>(Int64(x) + srcW, w);
    const Int64 y0 = std::max<Int64>(y, 0), y1 = std::min<Int64>(Int64(y) + srcH, h);
    const Int64 z0 = std::max<Int64>(z, 0), z1 = std::min<Int64>(Int64(z) + srcD, d);
    if(x0 >= x1 || y0 >= y1 || z0 >= z1)
        return true;

    const Int64 bpp      = getBpp();
    const Int64 rowBytes = (x1 - x0) * bpp;
    // Fetched only once something overlaps, so a block wholly outside records no change. The data
    // is level 0 alone; smaller levels keep their old pixels.
    UInt8*      dst      = editData();
    for(Int64 k = z0; k < z1; ++k)
    {
        for(Int64 j = y0; j < y1; ++j)
        {
            // Source rows keep their full length srcW even when clipped, and x0 - x skips the
            // pixels cut off on the left: 2 of them for x = -2. The same holds for rows with y and
            // slices with z.
            const Int64 srcOffset = (((k - z) * Int64(srcH) + (j - y)) * Int64(srcW) + (x0 - x)) * bpp;
            const Int64 dstOffset = ((k * h + j) * w + x0) * bpp;
            // memcpy needs separate memory, so `src` must not overlap the rows written here.
            std::memcpy(dst + dstOffset, src + srcOffset, static_cast<size_t>(rowBytes));
        }
    }
    return true;
}

void Image::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
    // set() keeps the fields and the data together; an edit of single fields may not.
    // Such an image is refused by the upload and the read-back until it is whole again.
    std::string why;
    if(!checkPixels(&why))
        SWARNING << describeForLog(this) << ": " << why << "; it is not drawn." << std::endl;
    // Reached for a mismatched image too; the check above only logs and does not hold the notice
    // back.
    imageGLChanged(this);
}

} // namespace OSG
