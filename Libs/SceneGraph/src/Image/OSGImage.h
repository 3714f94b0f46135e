// Pixel data in memory: 1D, 2D or 3D, with mipmap levels, frames and cube sides, rows
// bottom-up as OpenGL reads them. Layout of the data: frames, in each frame the sides,
// in each side the mipmap levels from the largest, in each level the slices, rows and
// pixels. Reading and writing image files is the image-file layer's.
#pragma once

#include "OSGGL.h"
#include "OSGImageBase.h"

#include <string>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Image : public ImageBase
{
  public:
    typedef ImageBase Inherited;

    // Pixel formats (GL values).
    enum PixelFormat
    {
        OSG_INVALID_PF       = 0,
        OSG_A_PF             = GL_ALPHA,
        OSG_I_PF             = GL_INTENSITY,
        OSG_L_PF             = GL_LUMINANCE,
        OSG_LA_PF            = GL_LUMINANCE_ALPHA,
        OSG_RGB_PF           = GL_RGB,
        OSG_RGBA_PF          = GL_RGBA,
        OSG_BGR_PF           = GL_BGR,
        OSG_BGRA_PF          = GL_BGRA,
        OSG_DEPTH_PF         = GL_DEPTH_COMPONENT,
        OSG_DEPTH_STENCIL_PF = GL_DEPTH_STENCIL,
        // Float render-target formats, taken as pixel formats with their channels.
        OSG_RGBA32F_PF = GL_RGBA32F,
        OSG_RGB32F_PF  = GL_RGB32F,
        OSG_RGBA16F_PF = GL_RGBA16F,
        OSG_RGB16F_PF  = GL_RGB16F
    };

    // Component types (GL values).
    enum Type
    {
        OSG_INVALID_IMAGEDATATYPE = GL_NONE,
        OSG_UINT8_IMAGEDATA       = GL_UNSIGNED_BYTE,
        OSG_UINT16_IMAGEDATA      = GL_UNSIGNED_SHORT,
        OSG_UINT32_IMAGEDATA      = GL_UNSIGNED_INT,
        OSG_INT16_IMAGEDATA       = GL_SHORT,
        OSG_INT32_IMAGEDATA       = GL_INT,
        OSG_FLOAT16_IMAGEDATA     = GL_HALF_FLOAT,
        OSG_FLOAT32_IMAGEDATA     = GL_FLOAT,
        OSG_UINT24_8_IMAGEDATA    = GL_UNSIGNED_INT_24_8
    };

    // The number of channels of a pixel format (0 for an unknown one) and the bytes of a
    // component type (0 for an unknown one).
    static UInt32 getComponents(UInt32 pixelFormat);
    static UInt32 getComponentSize(Int32 dataType);
    // Values per pixel of an upload or read-back format (GL_RED, GL_RG_INTEGER, ... and
    // the pixel formats); 0 for a format not known here.
    static UInt32 getFormatComponents(UInt32 glFormat);

    // Gives the image a new format and size and, with `allocMem`, memory for all levels,
    // frames and sides, into which `data` (laid out as the image) is copied, or zeros
    // when `data` is null. Without `allocMem` the image has no client memory (a
    // render-target image) and `data` is not used. Fails with an error, changing nothing,
    // for an unknown pixel format or data type, a size, level, frame or side count
    // below 1 (a width of 0 makes an empty image) or pixels that do not fit into memory.
    bool set(UInt32 pixelFormat, Int32 width, Int32 height = 1, Int32 depth = 1, Int32 mipmapCount = 1,
             Int32 frameCount = 1, Real64 frameDelay = 0.0, const UInt8* data = nullptr,
             Int32 type = OSG_UINT8_IMAGEDATA, bool allocMem = true, Int32 sideCount = 1);

    // set() for a 2D image of one level, frame and side whose pixels (laid out as the
    // image's, bottom row first) are taken over from `pixels` instead of copied: image
    // readers hand their decoded pixels on without a copy. Fails like set(), changing
    // nothing, also when `pixels` does not hold exactly the bytes of that size.
    bool setPixels(UInt32 pixelFormat, Int32 width, Int32 height, std::vector<UInt8>&& pixels,
                   Int32 type = OSG_UINT8_IMAGEDATA);

    // Each changes that one property and keeps the rest, reallocating the memory (zeroed)
    // when the image has memory, like set().
    bool setPixelFormat(UInt32 pixelFormat);
    bool setDataType(Int32 dataType);
    bool setWidth(Int32 width);
    bool setHeight(Int32 height);
    bool setDepth(Int32 depth);
    bool setSize(Int32 width, Int32 height, Int32 depth = 1);

    Int32  getDimension() const { return _sfDimension.getValue(); }
    Int32  getBpp() const { return _sfBpp.getValue(); }
    Int32  getComponentSize() const { return _sfComponentSize.getValue(); }
    UInt32 getComponents() const { return getComponents(getPixelFormat()); }
    bool   hasAlphaChannel() const;
    bool   hasData() const { return !_mfPixel.empty(); }
    // Bytes of all the data (0 without memory).
    UInt64 getSize() const { return _mfPixel.size(); }
    // Bytes of one mipmap level of one side of one frame.
    UInt64 getLevelSize(Int32 mipmap) const;
    // The number of mipmap levels an image of that size can have (down to 1 x 1 x 1).
    static Int32 getMaxMipMapCount(Int32 width, Int32 height, Int32 depth);

    // Whether the size fields describe the pixel data: no more levels than the size
    // allows and, for an image with client memory, a known format and data type, the
    // bytes per pixel they make, sizes and counts of at least 1 (a width of 0: an empty
    // image) and exactly the bytes all levels, frames and sides need. Files and field edits can set these
    // fields one by one; uploads and read-backs use an image only when this holds. `why`
    // receives the mismatch.
    bool checkPixels(std::string* why = nullptr) const;

    // The first byte of a level of a frame and side; null without memory or for a level,
    // frame or side the image does not have. editData records a change of the data.
    const UInt8* getData(Int32 mipmap = 0, Int32 frame = 0, Int32 side = 0) const;
    UInt8*       editData(Int32 mipmap = 0, Int32 frame = 0, Int32 side = 0);
    // The whole pixel field, for file writers and copies.
    const MFUInt8* getMFPixel() const { return &_mfPixel; }

    // Copies a block of srcW x srcH x srcD pixels (laid out as this image's pixels,
    // bottom row first) into level 0 of frame 0, side 0, with its first pixel at
    // (x, y, z). The part outside the image is dropped, never written. False for null
    // data or an image without memory; true otherwise, even when nothing overlaps.
    bool setSubData(Int32 x, Int32 y, Int32 z, UInt32 srcW, UInt32 srcH, UInt32 srcD, const UInt8* src);

    // Image files, through ImageFileHandler: the format follows the file name's suffix.
    // Failures are logged and return false; a failed read leaves the image as it was.
    bool read(const Char8* fileName);
    bool write(const Char8* fileName);

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class ImageBase;

    Image();
    Image(const Image& source);
    ~Image() override;

  private:
    // The size fields set() takes.
    struct Layout
    {
        UInt32 pixelFormat;
        Int32  width, height, depth, mipmapCount, frameCount;
        Real64 frameDelay;
        Int32  type;
        Int32  sideCount;
    };
    // Whether set() may take the layout (a warning when not) and the bytes of its pixels.
    static bool  checkLayout(const Layout& layout, bool allocMem, UInt64& size);
    static Int32 bytesPerPixel(const Layout& layout);
    // Sets the fields and swaps in the pixels (left empty).
    void store(const Layout& layout, std::vector<UInt8>& values);
    // set() with the levels, frames, sides and memory kept.
    bool reformat(UInt32 pixelFormat, Int32 width, Int32 height, Int32 depth, Int32 dataType);
    // Offset of a level within one side.
    UInt64 levelOffset(Int32 mipmap) const;
    Int64  dataOffset(Int32 mipmap, Int32 frame, Int32 side) const;
};

} // namespace OSG
