// The drawing's own copies of a part of a scene: the buffers its geometries have in every
// context. A holder of a part that no view draws for now (a scene replaced, a subtree deleted,
// kept for an undo) lets them go, so that the part costs only its own data until it is drawn
// again.
#pragma once

#include "OSGFieldContainer.h"

#include <vector>

namespace OSG
{

// Every context deletes the buffers of the geometries of the part (the containers reachable
// from the roots, see getReachable) at its next frame; a geometry drawn again gets them anew.
// A geometry that is also the core of a node outside the part keeps them.
OSG_SYSTEM_DLLMAPPING void releaseDrawnCopies(const std::vector<const FieldContainer*>& roots);

// The bytes of the buffers the geometries of the part have in the contexts that hold them now.
OSG_SYSTEM_DLLMAPPING SizeT getDrawnCopyBytes(const std::vector<const FieldContainer*>& roots);

} // namespace OSG
