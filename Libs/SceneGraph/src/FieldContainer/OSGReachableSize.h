// What a group of containers holds: the memory an owner of detached scene parts (an undo
// history) gives back when it lets them go, estimated by the containers' binary sizes.
#pragma once

#include "OSGFieldContainer.h"

#include <vector>

namespace OSG
{

// The binary size of all fields of every container reachable from the roots through pointer
// fields, child fields and attachments, each container counted once. Weak pointers and parent
// links are not followed, as in deepClone, so a subtree taken out of a scene is measured
// without the scene it came from. Null roots are skipped.
OSG_SYSTEM_DLLMAPPING SizeT getReachableBinSize(const std::vector<const FieldContainer*>& roots);

} // namespace OSG
