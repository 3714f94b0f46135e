/*
 * Turns UTF-8 text into positioned glyphs in two passes. The first walks a pen along each line
 * from x 0 and records the line widths; the second shifts the glyphs by the alignment of their
 * line and of the whole block. Glyph metrics and kerning come through virtual calls, so a derived
 * face supplies the measurements, while the line metrics it stores in the base set the line
 * distance and block height.
 */
#include "OSGTextFace.h"

#include "OSGUTF8.h"

#include <algorithm>

namespace OSG
{

// The line metrics start at 0; until a derived class sets them, layout() puts all lines on one
// baseline.
TextFace::TextFace(const std::string& family, Style style)
    : _family(family), _style(style), _ascent(0.f), _descent(0.f), _lineHeight(0.f)
{}

TextFace::~TextFace() = default;

Real32 TextFace::getKerning(UInt32, UInt32)
{
    return 0.f;
}

void TextFace::layout(const std::string& utf8Text, const TextLayoutParam& param, TextLayoutResult& result)
{
    result.clear();
    const std::vector<UInt32> codePoints = decodeUTF8(utf8Text);
    const Real32              advanceY   = _lineHeight * param.spacing;

    // Glyphs along each line from a pen at x 0 on the line's baseline.
    std::vector<size_t> lineStart(1, 0);
    Real32              penX     = 0.f;
    Real32              baseline = 0.f;
    // 0 means no left neighbour, so neither the first glyph of a line nor one after a line break
    // is kerned.
    UInt32              previous = 0;
    for(UInt32 cp : codePoints)
    {
        if(cp == '\n')
        {
            result.lineBounds.push_back(Vec2f(penX, _lineHeight));
            lineStart.push_back(result.indices.size());
            penX = 0.f;
            baseline -= advanceY;
            previous = 0;
            continue;
        }
        if(previous != 0)
            penX += getKerning(previous, cp);
        const GlyphMetrics m = getGlyphMetrics(cp);
        result.indices.push_back(cp);
        result.positions.push_back(Vec2f(penX + m.bearingX, baseline + m.bearingY));
        penX += m.advance;
        previous = cp;
    }
    result.lineBounds.push_back(Vec2f(penX, _lineHeight));
    // The closing entry lets line i own the glyphs from lineStart[i] up to lineStart[i + 1]:
    // "ab\nc" gives 0, 2, 3.
    lineStart.push_back(result.indices.size());

    const size_t lines = result.lineBounds.size();
    Real32       width = 0.f;
    for(const Vec2f& line : result.lineBounds)
        width = std::max(width, line[0]);
    const Real32 top    = _ascent;
    // With ascent 12, descent -4, advanceY 18 and two lines, bottom is -18 - 4 = -22 and the block
    // 34 high.
    const Real32 bottom = -advanceY * static_cast<Real32>(lines - 1) + _descent;
    result.textBounds.setValues(width, top - bottom);

    // Each line is placed along x by the major alignment, the block along y by the minor.
    Real32 shiftY = 0.f;
    switch(param.minorAlignment)
    {
    case TextLayoutParam::ALIGN_FIRST:
        break;
    case TextLayoutParam::ALIGN_BEGIN:
        shiftY = -top;
        break;
    case TextLayoutParam::ALIGN_MIDDLE:
        shiftY = -(top + bottom) / 2.f;
        break;
    case TextLayoutParam::ALIGN_END:
        shiftY = -bottom;
        break;
    }
    Real32 blockLeft = 0.f;
    for(size_t line = 0; line < lines; ++line)
    {
        const Real32 lineWidth = result.lineBounds[line][0];
        Real32       shiftX    = 0.f;
        if(param.majorAlignment == TextLayoutParam::ALIGN_MIDDLE)
            shiftX = -lineWidth / 2.f;
        else if(param.majorAlignment == TextLayoutParam::ALIGN_END)
            shiftX = -lineWidth;
        // The block's left edge is that of its widest line.
        if(lineWidth == width)
            blockLeft = shiftX;
        for(size_t i = lineStart[line]; i < lineStart[line + 1]; ++i)
            result.positions[i] += Vec2f(shiftX, shiftY);
    }
    result.textOrigin.setValues(blockLeft, top + shiftY);
}

} // namespace OSG
