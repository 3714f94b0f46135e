// How a text is laid out: alignment of the lines along their direction (major) and of
// the block of lines across it (minor), and the distance of lines in line heights.
// Lines run left to right and follow each other downwards.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

struct OSG_SYSTEM_DLLMAPPING TextLayoutParam
{
    enum Alignment
    {
        ALIGN_FIRST  = 0, // the origin is the first glyph's origin (the first baseline)
        ALIGN_BEGIN  = 1, // the origin is the left (major) or top (minor) edge
        ALIGN_MIDDLE = 2, // the origin is the centre
        ALIGN_END    = 3  // the origin is the right (major) or bottom (minor) edge
    };

    Alignment majorAlignment = ALIGN_FIRST;
    Alignment minorAlignment = ALIGN_FIRST;
    Real32    spacing        = 1.f;

    void setMajorAlignment(Alignment alignment) { majorAlignment = alignment; }
    void setMinorAlignment(Alignment alignment) { minorAlignment = alignment; }
    void setSpacing(Real32 value) { spacing = value; }
};

} // namespace OSG
