// UTF-8 text to code points; a malformed sequence gives one U+FFFD per bad byte.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace OSG
{

OSG_SYSTEM_DLLMAPPING std::vector<UInt32> decodeUTF8(const std::string& text);

} // namespace OSG
