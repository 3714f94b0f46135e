// A file that a scene or model names (the scene file itself, textures, shader sources,
// fonts) is opened through the tree's one regular-file check: read only when it is a
// regular file of at most a given size, so that a named pipe, a device or a folder is
// refused with a message instead of blocking the program or being read without end.
#pragma once

#include "RegularFile.h"

namespace OSG
{

using RegularFile = ::Util::RegularFile;

} // namespace OSG
