/*
 * Loads a font through FreeType and draws text laid out by TextFace::layout() into an RGBA image.
 * create() locates the file, opens it as a stream and sets the pixel size before it builds the
 * face and fills in the line metrics. From then on glyph() renders a code point on first use and
 * keeps its metrics and pixels in _glyphs, which serves both the layout and makeImage(). The cache
 * and FreeType's single glyph slot are shared without a lock, so one face must not be used by
 * several threads at once.
 */
#include "OSGTextPixmapFace.h"

#include "OSGLog.h"
#include "OSGRegularFile.h"
#include "OSGTextFontLocator.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace OSG
{

// One FreeType instance for the process, kept alive by every face that uses it. Not in the
// anonymous namespace: FontData, a member type of the class, holds one.
struct FreeTypeLibrary
{
    FT_Library library = nullptr;
    ~FreeTypeLibrary()
    {
        if(library != nullptr)
            FT_Done_FreeType(library);
    }
};

namespace
{
std::shared_ptr<FreeTypeLibrary> freeType()
{
    // A failed start leaves the static pointer empty, so the next call tries again.
    static std::shared_ptr<FreeTypeLibrary> instance;
    if(!instance)
    {
        auto lib = std::make_shared<FreeTypeLibrary>();
        if(FT_Init_FreeType(&lib->library) != 0)
            return nullptr;
        instance = lib;
    }
    return instance;
}

Real32 fromFixed(FT_Pos value)
{
    // FreeType's 26.6 format counts 64 units to the pixel: 832 becomes 13.
    return static_cast<Real32>(value) / 64.f;
}

// The most bytes a font file may have.
const UInt64 MaxFontBytes = UInt64(1) << 30;

// FreeType reads the font through the descriptor of the checked file; a count of 0 asks
// for a seek (0: done).
unsigned long readFont(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if(count == 0)
        return offset <= stream->size ? 0 : 1;
    unsigned long done = 0;
    while(done < count)
    {
        // pread takes its own offset and leaves the descriptor's position alone. It may return
        // less than asked, hence the loop; at an error or the end of the file the short count
        // tells FreeType what is missing.
        const ssize_t got = ::pread(static_cast<int>(stream->descriptor.value), buffer + done, count - done,
                                    static_cast<off_t>(offset + done));
        if(got < 0 && errno == EINTR)
            continue;
        if(got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}
} // namespace

struct TextPixmapFace::FontData
{
    // Members are destroyed in reverse order after the destructor's body has released the face, so
    // the stream and file go next and the library last.
    std::shared_ptr<FreeTypeLibrary> library;
    RegularFile                      file;
    FT_StreamRec                     stream{};
    FT_Face                          face = nullptr;

    // Opens the font file (only a regular file of bounded size) as a face; false with a
    // warning otherwise.
    bool open(const std::string& path, Int32 index)
    {
        std::string error;
        if(!file.open(path, MaxFontBytes, error))
        {
            SWARNING << "TextPixmapFace::create: cannot load the font: " << error << "." << endLog;
            return false;
        }
        stream.size             = static_cast<unsigned long>(file.getSize());
        // The open face keeps a pointer to this stream, so a FontData must stay at its address;
        // only the unique_ptr to it is moved.
        stream.descriptor.value = file.getDescriptor();
        stream.read             = readFont;
        FT_Open_Args arguments{};
        arguments.flags  = FT_OPEN_STREAM;
        arguments.stream = &stream;
        if(!library || FT_Open_Face(library->library, &arguments, index, &face) != 0)
        {
            // Keeps the destructor from releasing a face that was never opened.
            face = nullptr;
            SWARNING << "TextPixmapFace::create: cannot load the font '" << path << "'." << endLog;
            return false;
        }
        return true;
    }

    // The face first: it reads through the file to the end.
    ~FontData()
    {
        if(face != nullptr)
            FT_Done_Face(face);
    }
};

// The FontData made here is empty; create() swaps in the opened one before it hands the face out.
TextPixmapFace::TextPixmapFace(const std::string& family, Style style, UInt32 size)
    : TextFace(family, style), _size(size), _font(new FontData)
{}

TextPixmapFace::~TextPixmapFace() = default;

TextPixmapFaceRefPtr TextPixmapFace::create(const std::string& family, Style style, UInt32 size)
{
    if(size == 0)
    {
        SWARNING << "TextPixmapFace::create: a face of size 0 is not possible." << endLog;
        return nullptr;
    }
    TextFontFile file;
    const bool   bold   = style == STYLE_BOLD || style == STYLE_BOLDITALIC;
    const bool   italic = style == STYLE_ITALIC || style == STYLE_BOLDITALIC;
    if(!locateFont(family, bold, italic, file))
    {
        SWARNING << "TextPixmapFace::create: no font found for the family \"" << family << "\"." << endLog;
        return nullptr;
    }
    // Held locally until the face object exists, so each early return below releases the font and
    // its file.
    std::unique_ptr<FontData> font(new FontData);
    font->library = freeType();
    if(!font->open(file.path, file.index))
        return nullptr;
    FT_Face face = font->face;
    // A width of 0 makes FreeType use the height for both directions.
    if(FT_Set_Pixel_Sizes(face, 0, size) != 0)
    {
        SWARNING << "TextPixmapFace::create: the font '" << file.path << "' has no size " << size << "." << endLog;
        return nullptr;
    }
    if(strcasecmp(file.family.c_str(), family.c_str()) != 0)
        SINFO << "TextPixmapFace::create: the family \"" << family << "\" is shown with \"" << file.family << "\"."
              << endLog;

    TextPixmapFaceRefPtr result(new TextPixmapFace(file.family, style, size));
    result->_font       = std::move(font);
    result->_ascent     = fromFixed(face->size->metrics.ascender);
    result->_descent    = fromFixed(face->size->metrics.descender);
    result->_lineHeight = fromFixed(face->size->metrics.height);
    return result;
}

// A glyph that fails to load is cached too, with empty pixels, so it is not tried again at each
// use.
const TextPixmapFace::Glyph& TextPixmapFace::glyph(UInt32 codePoint)
{
    auto it = _glyphs.find(codePoint);
    if(it != _glyphs.end())
        return it->second;

    Glyph         g;
    FT_Face       face  = _font->face;
    // A code point the font lacks gives index 0, which loads the font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if(FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0)
    {
        // The slot is overwritten by the next load, so metrics and pixels are copied out of it
        // here.
        const FT_GlyphSlot slot   = face->glyph;
        const FT_Bitmap&   bitmap = slot->bitmap;
        g.metrics.advance         = fromFixed(slot->advance.x);
        g.metrics.bearingX        = static_cast<Real32>(slot->bitmap_left);
        g.metrics.bearingY        = static_cast<Real32>(slot->bitmap_top);
        g.metrics.width           = static_cast<Real32>(bitmap.width);
        g.metrics.height          = static_cast<Real32>(bitmap.rows);
        if(bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr)
        {
            g.pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
            // Rows are copied one by one because pitch, the distance between rows in the source,
            // may exceed the width. With width 5 and pitch 8, row 2 is read from byte 16 and
            // written at pixel 10.
            for(unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(&g.pixels[row * bitmap.width], bitmap.buffer + static_cast<long>(row) * bitmap.pitch,
                            bitmap.width);
        }
        else
        {
            // Without grey pixels the box is made empty to agree with the empty pixel vector; the
            // advance stays, so a blank still moves the pen.
            g.metrics.width  = 0.f;
            g.metrics.height = 0.f;
        }
    }
    return _glyphs.emplace(codePoint, std::move(g)).first->second;
}

TextFace::GlyphMetrics TextPixmapFace::getGlyphMetrics(UInt32 codePoint)
{
    return glyph(codePoint).metrics;
}

Real32 TextPixmapFace::getKerning(UInt32 left, UInt32 right)
{
    FT_Face face = _font->face;
    if(!FT_HAS_KERNING(face))
        return 0.f;
    FT_Vector delta;
    // Kerning is looked up by glyph index, so both code points are mapped first; the default mode
    // gives a scaled 26.6 distance.
    if(FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                      &delta) != 0)
        return 0.f;
    return fromFixed(delta.x);
}

const UInt8* TextPixmapFace::getGlyphPixels(UInt32 codePoint, Int32& width, Int32& height)
{
    // The pointer returned refers to the face's cache and must not be freed. It is null for a
    // glyph without pixels.
    const Glyph& g = glyph(codePoint);
    width          = static_cast<Int32>(g.metrics.width);
    height         = static_cast<Int32>(g.metrics.height);
    return g.pixels.empty() ? nullptr : g.pixels.data();
}

// The result should come from this face's own layout(): it holds only code points and positions,
// and the glyph boxes are looked up again here.
ImageTransitPtr TextPixmapFace::makeImage(const TextLayoutResult& layoutResult, Vec2f& offset, UInt32 border,
                                          UInt32 maxWidth, UInt32 maxHeight)
{
    // The layout box, widened by any glyph reaching out of it.
    Real32       left   = layoutResult.textOrigin[0];
    Real32       top    = layoutResult.textOrigin[1];
    Real32       right  = left + layoutResult.textBounds[0];
    Real32       bottom = top - layoutResult.textBounds[1];
    const UInt32 count =
        std::min<UInt32>(layoutResult.getNumGlyphs(), static_cast<UInt32>(layoutResult.positions.size()));
    for(UInt32 i = 0; i < count; ++i)
    {
        const GlyphMetrics& m = glyph(layoutResult.indices[i]).metrics;
        const Vec2f&        p = layoutResult.positions[i];
        left                  = std::min(left, p[0]);
        top                   = std::max(top, p[1]);
        right                 = std::max(right, p[0] + m.width);
        bottom                = std::min(bottom, p[1] - m.height);
    }
    // The edges are rounded outwards so that no part of a pixel is lost: left -0.3 and right 10.2
    // become -1 and 11, which with a border of 1 gives a width of 11 + 1 + 2 = 14.
    const Int32 boxLeft = static_cast<Int32>(std::floor(left));
    const Int32 boxTop  = static_cast<Int32>(std::ceil(top));
    const Int32 b       = static_cast<Int32>(border);
    Int32       width   = static_cast<Int32>(std::ceil(right)) - boxLeft + 2 * b;
    Int32       height  = boxTop - static_cast<Int32>(std::floor(bottom)) + 2 * b;
    // A maximum of 0 means no limit. The bound of 1 << 30 keeps a huge maximum from turning
    // negative in the comparison. The top-left corner stays in place, so a limit cuts at the right
    // and the bottom.
    if(maxWidth > 0 && width > static_cast<Int32>(std::min<UInt32>(maxWidth, 1u << 30)))
        width = static_cast<Int32>(maxWidth);
    if(maxHeight > 0 && height > static_cast<Int32>(std::min<UInt32>(maxHeight, 1u << 30)))
        height = static_cast<Int32>(maxHeight);

    // Coverage, top row first, then spread into bottom-up RGBA rows.
    std::vector<UInt8> coverage(static_cast<size_t>(width) * height, 0);
    for(UInt32 i = 0; i < count; ++i)
    {
        // Layout y grows upwards and coverage rows downwards, hence the subtraction for y0. With
        // boxTop 12, a border of 1 and a glyph top at 9.6, the glyph starts in row 12 - 10 + 1 =
        // 3.
        const Int32 x0 = static_cast<Int32>(std::lround(layoutResult.positions[i][0])) - boxLeft + b;
        const Int32 y0 = boxTop - static_cast<Int32>(std::lround(layoutResult.positions[i][1])) + b;
        if(x0 >= width || y0 >= height)
            continue; // cut off
        Int32        gw = 0, gh = 0;
        const UInt8* src = getGlyphPixels(layoutResult.indices[i], gw, gh);
        if(src == nullptr)
            continue;
        for(Int32 y = 0; y < gh; ++y)
            for(Int32 x = 0; x < gw; ++x)
            {
                // Tested per pixel, since a glyph may lie partly inside a limited image.
                const Int32 px = x0 + x, py = y0 + y;
                if(px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                UInt8& dst = coverage[static_cast<size_t>(py) * width + px];
                // Where glyph boxes overlap the stronger coverage wins; a sum could wrap around in
                // 8 bits.
                dst        = std::max(dst, src[static_cast<size_t>(y) * gw + x]);
            }
    }
    std::vector<UInt8> rgba(coverage.size() * 4);
    for(Int32 y = 0; y < height; ++y)
        for(Int32 x = 0; x < width; ++x)
        {
            // Image row 0 is the bottom one, so it reads the last coverage row, height - 1.
            const UInt8 c   = coverage[static_cast<size_t>(height - 1 - y) * width + x];
            UInt8*      out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Coverage goes into all four channels, which is white with premultiplied alpha.
            out[0] = out[1] = out[2] = out[3] = c;
        }

    ImageTransitPtr image = Image::create();
    image->set(Image::OSG_RGBA_PF, width, height, 1, 1, 1, 0.0, rgba.data());
    // The image's top-left corner in layout coordinates, border included: boxLeft -1, boxTop 12
    // and a border of 1 give (-2, 13).
    offset.setValues(static_cast<Real32>(boxLeft - b), static_cast<Real32>(boxTop + b));
    return image;
}

} // namespace OSG
