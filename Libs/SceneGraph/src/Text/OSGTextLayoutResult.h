// What laying out a text gives: per glyph its code point and the position of its
// glyph box's top-left corner, per line its size, and the size of the whole block, in
// the face's units (pixels for a pixmap face), x to the right and y upwards from the
// origin the alignment chose.
#pragma once

#include "OSGVector.h"

#include <vector>

namespace OSG
{

struct OSG_SYSTEM_DLLMAPPING TextLayoutResult
{
    std::vector<UInt32> indices;    // code points
    std::vector<Vec2f>  positions;  // top-left corner of each glyph's box
    std::vector<Vec2f>  lineBounds; // width (advance) and height of each line
    Vec2f               textBounds; // width and height of the block of lines
    // The block's top-left corner; the block reaches textBounds to the right and down.
    Vec2f textOrigin;

    UInt32 getNumGlyphs() const { return static_cast<UInt32>(indices.size()); }
    void   clear()
    {
        indices.clear();
        positions.clear();
        lineBounds.clear();
        textBounds.setValues(0.f, 0.f);
        textOrigin.setValues(0.f, 0.f);
    }
};

} // namespace OSG
