// A font face of a given family, style and size (abstract): its line metrics and glyph
// metrics, and the layout of UTF-8 text into positioned glyphs. Reference counted;
// pixmap faces render the glyphs into images.
#pragma once

#include "OSGMemoryObject.h"
#include "OSGTextLayoutParam.h"
#include "OSGTextLayoutResult.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TextFace : public MemoryObject
{
  public:
    enum Style
    {
        STYLE_PLAIN      = 0,
        STYLE_BOLD       = 1,
        STYLE_ITALIC     = 2,
        STYLE_BOLDITALIC = 3
    };

    // The box of a glyph, relative to its origin on the baseline (y upwards).
    struct GlyphMetrics
    {
        Real32 advance  = 0.f;
        Real32 bearingX = 0.f; // left edge of the box
        Real32 bearingY = 0.f; // top edge of the box
        Real32 width    = 0.f;
        Real32 height   = 0.f;
    };

    // The family found for the one asked for (they differ after a fallback).
    const std::string& getFamily() const { return _family; }
    Style              getStyle() const { return _style; }

    // Above and below the baseline (the descent is negative), and from one baseline to
    // the next.
    Real32 getHoriAscent() const { return _ascent; }
    Real32 getHoriDescent() const { return _descent; }
    Real32 getLineHeight() const { return _lineHeight; }

    virtual GlyphMetrics getGlyphMetrics(UInt32 codePoint) = 0;
    virtual Real32       getKerning(UInt32 left, UInt32 right);

    // Lays the text out (lines end at '\n'); `result` is replaced.
    void layout(const std::string& utf8Text, const TextLayoutParam& param, TextLayoutResult& result);

  protected:
    TextFace(const std::string& family, Style style);
    ~TextFace() override;

    std::string _family;
    Style       _style;
    Real32      _ascent;
    Real32      _descent;
    Real32      _lineHeight;
};

} // namespace OSG
