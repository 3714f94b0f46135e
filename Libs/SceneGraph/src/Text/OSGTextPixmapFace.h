// A text face whose glyphs are rendered to pixels (FreeType, anti-aliased) at a size
// in pixels; makeImage draws a laid-out text into an image. The font is found through
// fontconfig, which falls back to its closest match for a family the system lacks.
#pragma once

#include "OSGImage.h"
#include "OSGTextFace.h"

#include <map>
#include <memory>
#include <vector>

namespace OSG
{

class TextPixmapFace;
typedef RefCountPtr<TextPixmapFace, MemObjRefCountPolicy> TextPixmapFaceRefPtr;
// create() hands out a counted holder under either name.
typedef TextPixmapFaceRefPtr TextPixmapFaceTransitPtr;

class OSG_SYSTEM_DLLMAPPING TextPixmapFace : public TextFace
{
  public:
    // Null, with a warning, when no font can be found or loaded or the size is 0.
    static TextPixmapFaceRefPtr create(const std::string& family, Style style = STYLE_PLAIN, UInt32 size = 32);

    // The size asked for, in pixels (the em height).
    UInt32 getSize() const { return _size; }

    GlyphMetrics getGlyphMetrics(UInt32 codePoint) override;
    Real32       getKerning(UInt32 left, UInt32 right) override;

    // The glyph's coverage (0..255), width x height bytes, top row first; null for a
    // glyph without pixels (a blank).
    const UInt8* getGlyphPixels(UInt32 codePoint, Int32& width, Int32& height);

    // An RGBA image of the laid-out text with `border` empty pixels around it: every
    // channel holds the glyph coverage (white text on a transparent, black background),
    // rows bottom-up. `offset` receives the layout position of the image's top-left
    // corner, so the layout origin lies at (-offset.x, offset.y) pixels from that corner.
    // `maxWidth` and `maxHeight` (0: no limit) keep the image to that many pixels from its
    // top-left corner: a text larger than where it is shown costs no more than what is shown.
    ImageTransitPtr makeImage(const TextLayoutResult& layoutResult, Vec2f& offset, UInt32 border = 10,
                              UInt32 maxWidth = 0, UInt32 maxHeight = 0);

  protected:
    TextPixmapFace(const std::string& family, Style style, UInt32 size);
    ~TextPixmapFace() override;

  private:
    struct FontData;
    struct Glyph
    {
        GlyphMetrics       metrics;
        std::vector<UInt8> pixels;
    };

    const Glyph& glyph(UInt32 codePoint);

    UInt32                    _size;
    std::unique_ptr<FontData> _font;
    std::map<UInt32, Glyph>   _glyphs;
};

} // namespace OSG
