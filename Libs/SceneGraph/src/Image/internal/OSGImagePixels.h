// The 2D pixel block that image-file types exchange with an Image: rows top-down (as
// files store them) or bottom-up (as images keep them), 1 to 4 interleaved channels (grey, grey + alpha, RGB, RGBA) of
// 8-bit, 16-bit or 32-bit float components. Converting from an Image takes level 0 of
// frame 0, side 0, slice 0, swaps BGR to RGB and turns the components into the type a
// file format can hold.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace OSG
{

class Image;

struct OSG_SYSTEM_DLLMAPPING ImagePixels
{
    enum ComponentE
    {
        UInt8Component,
        UInt16Component,
        Float32Component
    };

    Int32              width     = 0;
    Int32              height    = 0;
    UInt32             channels  = 0;
    ComponentE         component = UInt8Component;
    std::vector<UInt8> data;             // top row first, unless bottomUp
    bool               bottomUp = false; // a reader may decode straight into the image's order

    UInt32 componentBytes() const;
    UInt64 rowBytes() const;

    // The largest image a file may declare (16384 x 16384, the largest texture
    // common adapters take).
    static constexpr UInt64 MaxPixels = UInt64(1) << 28;

    // Whether a header's declared size may be decoded: within MaxPixels, no more pixels
    // than `fileBytes` of data can decode to at `pixelsPerByte` (0: no bound from the
    // data), and `bytesPerPixel` times the pixels within the decode budget
    // (ImageFileHandler::getDecodeBudget). False with a reason otherwise, so a small file cannot make the
    // reader allocate what its header merely promises.
    static bool checkDeclaredSize(UInt64 w, UInt64 h, UInt32 bytesPerPixel, UInt64 fileBytes, double pixelsPerByte,
                                  std::string& reason);

    // Size, channels and component type, with zeroed data.
    void allocate(Int32 w, Int32 h, UInt32 c, ComponentE comp);

    // Hands the block to `image` (bottom-up rows; L, LA, RGB or RGBA by the channel count)
    // without copying it: top-down rows are turned over in place, and the data is left
    // empty. False, with the image unchanged, when the block is inconsistent.
    bool moveInto(Image* image);

    // Bit of a component type in an `accepted` mask.
    static UInt32 bit(ComponentE comp) { return 1u << comp; }

    // Takes the pixels of `image`: 8-bit and 16-bit components as they are, half and
    // full floats as 32-bit floats; a type not in `accepted` is converted to `fallback`
    // (floats clamped to 0..1 for integer targets). False with a reason for an image
    // without data or with a format or type that has no file form (packed depth-stencil,
    // 32-bit integer or signed components).
    bool takeFrom(const Image* image, UInt32 accepted, ComponentE fallback, std::string& reason);

    // Converts the components in place.
    void convertTo(ComponentE comp);
};

} // namespace OSG
