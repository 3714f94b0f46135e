// Per-thread state of the scene graph: the change list, the local creation flags and
// the aspect. Scene-graph code runs on one thread with one aspect, so these are the
// process's one change list, flags and aspect 0.
#pragma once

#include "OSGFieldContainerFwd.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Thread
{
  public:
    static ChangeList* getCurrentChangeList();

    // Containers created while flags are set are local in those name spaces.
    static void      setCurrentLocalFlags(BitVector bFlags = FCLocal::All);
    static void      resetCurrentLocalFlags();
    static BitVector getCurrentLocalFlags();

    static UInt32 getCurrentAspect() { return 0; }
    static UInt32 getNumAspects() { return 1; }
};

// Commits the current thread's change list.
OSG_SYSTEM_DLLMAPPING void commitChanges();
OSG_SYSTEM_DLLMAPPING void commitChangesAndClear();

} // namespace OSG
