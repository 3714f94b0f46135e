/*
 * Turns UTF-8 bytes into code points, one sequence per pass. The lead byte gives the sequence's
 * length, its first payload bits and the smallest value that length may encode; each continuation
 * byte adds six bits. A rejected sequence consumes only its lead byte, so decoding resumes at the
 * very next byte.
 */
#include "OSGUTF8.h"

namespace OSG
{

std::vector<UInt32> decodeUTF8(const std::string& text)
{
    const UInt32        replacement = 0xFFFD;
    std::vector<UInt32> result;
    result.reserve(text.size());
    size_t i = 0;
    while(i < text.size())
    {
        const UInt8 lead = static_cast<UInt8>(text[i]);
        UInt32      length, codePoint, minimum;
        if(lead < 0x80)
        {
            result.push_back(lead);
            ++i;
            continue;
        }
        if((lead & 0xE0) == 0xC0)
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        else if((lead & 0xF0) == 0xE0)
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        else if((lead & 0xF8) == 0xF0)
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        else
        {
            result.push_back(replacement);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool valid = i + length <= text.size();
        for(UInt32 k = 1; valid && k < length; ++k)
        {
            const UInt8 next = static_cast<UInt8>(text[i + k]);
            valid            = (next & 0xC0) == 0x80;
            // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
            codePoint        = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if(!valid || codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        {
            result.push_back(replacement);
            ++i;
            continue;
        }
        result.push_back(codePoint);
        i += length;
    }
    return result;
}

} // namespace OSG
