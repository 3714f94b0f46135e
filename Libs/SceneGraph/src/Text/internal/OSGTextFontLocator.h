// Finds the font file for a family and style through fontconfig. A family the system
// does not have gives fontconfig's closest match (its default sans face).
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

struct TextFontFile
{
    std::string path;
    Int32       index = 0; // face within the file
    std::string family;    // the family actually found
    std::string styleName; // e.g. "Bold Oblique"
};

// False when fontconfig knows no font at all.
bool locateFont(const std::string& family, bool bold, bool italic, TextFontFile& result);

} // namespace OSG
