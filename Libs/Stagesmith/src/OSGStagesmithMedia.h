// Where the stage library finds its own run-time files: the "Media/shader/" folder beside
// the folder the library was loaded from (build tree and installed tree alike), whatever
// program loaded it and whatever the working folder is.
#pragma once

#include "OSGStagesmithDef.h"

#include <string>

namespace OSG
{

// The folder, ending in "Media/shader/"; empty when the library's own path is unknown.
OSG_STAGESMITH_DLLMAPPING std::string stagesmithShaderFolder();

} // namespace OSG
