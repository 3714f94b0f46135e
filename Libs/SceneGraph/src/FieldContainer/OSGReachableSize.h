// What a group of containers holds: the containers reachable from it, and the memory an owner
// of detached scene parts (an undo history) gives back when it lets them go, estimated by the
// containers' binary sizes.
#pragma once

#include "OSGFieldContainer.h"

#include <vector>

namespace OSG
{

// Every container reachable from the roots through pointer fields, child fields and
// attachments, each once, the roots among them. Weak pointers and parent links are not
// followed, as in deepClone, so a subtree taken out of a scene is walked without the scene it
// came from. Null roots are skipped.
OSG_SYSTEM_DLLMAPPING std::vector<const FieldContainer*> getReachable(const std::vector<const FieldContainer*>& roots);

// The binary size of all fields of every container reachable from the roots (see getReachable).
OSG_SYSTEM_DLLMAPPING SizeT getReachableBinSize(const std::vector<const FieldContainer*>& roots);

} // namespace OSG
