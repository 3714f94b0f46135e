/*
 * Answers questions about render target formats from one constant table. A linear search finds the
 * row of a format; the colour-renderable test and the bytes per pixel are read from that row, and
 * the size of a whole target is built on the bytes per pixel. A format without a row is not an
 * error: it is reported as not colour-renderable and charged at a fixed size. Nothing here calls
 * OpenGL or keeps changing state, so no context is needed.
 */
#include "OSGTargetFormats.h"

namespace OSG
{

namespace
{

struct TargetFormatRow
{
    GLenum internalFormat;
    // Bytes per pixel as charged, not the sum of the channel bits: GL_RGB8 has 4 and GL_RGB16F has
    // 8, like their four-channel counterparts.
    UInt8  bytes;
    bool   colorRenderable;
};

// The search stops at the first match, so a second row for the same format would have no effect.
// The order of the rows matters for nothing else.
const TargetFormatRow targetFormatRows[] = {
    // unsized
    {GL_RED, 1, true},
    {GL_RG, 2, true},
    {GL_RGB, 4, true},
    {GL_RGBA, 4, true},
    {GL_ALPHA, 1, false},
    {GL_LUMINANCE, 1, false},
    {GL_LUMINANCE_ALPHA, 2, false},
    {GL_INTENSITY, 1, false},
    // normalised
    {GL_R8, 1, true},
    {GL_R16, 2, true},
    {GL_RG8, 2, true},
    {GL_RG16, 4, true},
    {GL_R3_G3_B2, 1, true},
    {GL_RGB4, 2, true},
    {GL_RGB5, 2, true},
    {GL_RGB565, 2, true},
    {GL_RGB8, 4, true},
    {GL_RGB10, 4, true},
    {GL_RGB12, 8, true},
    {GL_RGB16, 8, true},
    {GL_RGBA2, 1, true},
    {GL_RGBA4, 2, true},
    {GL_RGB5_A1, 2, true},
    {GL_RGBA8, 4, true},
    {GL_RGB10_A2, 4, true},
    {GL_RGBA12, 8, true},
    {GL_RGBA16, 8, true},
    {GL_SRGB8, 4, true},
    {GL_SRGB8_ALPHA8, 4, true},
    // float
    {GL_R16F, 2, true},
    {GL_RG16F, 4, true},
    {GL_RGB16F, 8, true},
    {GL_RGBA16F, 8, true},
    {GL_R32F, 4, true},
    {GL_RG32F, 8, true},
    {GL_RGB32F, 16, true},
    {GL_RGBA32F, 16, true},
    {GL_R11F_G11F_B10F, 4, true},
    {GL_RGB9_E5, 4, false},
    // integer
    {GL_R8I, 1, true},
    {GL_R8UI, 1, true},
    {GL_R16I, 2, true},
    {GL_R16UI, 2, true},
    {GL_R32I, 4, true},
    {GL_R32UI, 4, true},
    {GL_RG8I, 2, true},
    {GL_RG8UI, 2, true},
    {GL_RG16I, 4, true},
    {GL_RG16UI, 4, true},
    {GL_RG32I, 8, true},
    {GL_RG32UI, 8, true},
    {GL_RGB8I, 4, true},
    {GL_RGB8UI, 4, true},
    {GL_RGB16I, 8, true},
    {GL_RGB16UI, 8, true},
    {GL_RGB32I, 16, true},
    {GL_RGB32UI, 16, true},
    {GL_RGBA8I, 4, true},
    {GL_RGBA8UI, 4, true},
    {GL_RGBA16I, 8, true},
    {GL_RGBA16UI, 8, true},
    {GL_RGBA32I, 16, true},
    {GL_RGBA32UI, 16, true},
    {GL_RGB10_A2UI, 4, true},
    // signed normalised: textures, not colour attachments
    {GL_R8_SNORM, 1, false},
    {GL_RG8_SNORM, 2, false},
    {GL_RGB8_SNORM, 4, false},
    {GL_RGBA8_SNORM, 4, false},
    {GL_R16_SNORM, 2, false},
    {GL_RG16_SNORM, 4, false},
    {GL_RGB16_SNORM, 8, false},
    {GL_RGBA16_SNORM, 8, false},
    // legacy sized
    {GL_ALPHA8, 1, false},
    {GL_LUMINANCE8, 1, false},
    {GL_LUMINANCE8_ALPHA8, 2, false},
    {GL_INTENSITY8, 1, false},
    {GL_LUMINANCE16, 2, false},
    {GL_LUMINANCE32F_ARB, 4, false},
    // depth and stencil
    {GL_DEPTH_COMPONENT, 4, false},
    {GL_DEPTH_COMPONENT16, 2, false},
    {GL_DEPTH_COMPONENT24, 4, false},
    {GL_DEPTH_COMPONENT32, 4, false},
    {GL_DEPTH_COMPONENT32F, 4, false},
    {GL_DEPTH_STENCIL, 4, false},
    {GL_DEPTH24_STENCIL8, 4, false},
    {GL_DEPTH32F_STENCIL8, 8, false},
    {GL_STENCIL_INDEX, 1, false},
    {GL_STENCIL_INDEX8, 1, false},
};

// Returns a pointer into the static table, valid for the whole run, or null for a format without a
// row; both callers test for null.
const TargetFormatRow* findTargetFormat(GLenum internalFormat)
{
    for(const TargetFormatRow& row : targetFormatRows)
    {
        if(row.internalFormat == internalFormat)
            return &row;
    }
    return nullptr;
}

} // namespace

bool isColorRenderableFormat(GLenum internalFormat)
{
    const TargetFormatRow* row = findTargetFormat(internalFormat);
    // False covers two cases the caller cannot tell apart: a known format that is not renderable
    // as colour, such as GL_DEPTH_COMPONENT24, and an unknown one.
    return row != nullptr && row->colorRenderable;
}

UInt32 getTargetFormatBytes(GLenum internalFormat)
{
    const TargetFormatRow* row = findTargetFormat(internalFormat);
    // The fallback equals the largest entry of the table (GL_RGBA32F, for one); a row with more
    // bytes would need it raised too.
    return row != nullptr ? row->bytes : 16;
}

UInt64 getTargetBytes(GLenum internalFormat, UInt64 width, UInt64 height, UInt64 layers)
{
    // Multiplying in floating point keeps a huge product from wrapping round to a small one, as
    // 64-bit integers would. GL_RGBA8 at 1920 x 1080 with one layer gives 4 * 1920 * 1080 =
    // 8294400; a zero dimension gives 0.
    const long double bytes = static_cast<long double>(getTargetFormatBytes(internalFormat)) * width * height * layers;
    // The bound lies just below 2^64 (about 1.845e19), because converting a value that does not
    // fit in UInt64 is undefined; anything from the bound up becomes the largest UInt64.
    return bytes >= 1.8e19L ? ~UInt64(0) : static_cast<UInt64>(bytes);
}

} // namespace OSG
