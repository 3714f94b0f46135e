// Life-cycle state of the scene-graph system, set by init and exit. Code that may run
// after exit (stage messages, the log) reads it to fall back to standard output.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

enum SystemState
{
    Startup      = 0x01, // before init has finished
    Running      = 0x02,
    Shutdown     = 0x03, // exit has begun
    PostShutdown = 0x04  // exit has finished
};

extern OSG_BASE_DLLMAPPING SystemState GlobalSystemState;

} // namespace OSG
