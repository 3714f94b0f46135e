#pragma once
// The highlighted look of a node, as the orientation gizmo and the manipulators show what lies under
// the pointer: the node drawn once more in a translucent red over itself.

#include "OSGNode.h"

namespace OSGU {

// A new group node over (1) a material group with a translucent red copy of the default material,
// back faces culled, over a visit of `node`, and (2) a plain visit of `node`. The node itself is
// neither copied nor re-parented; null for a null node.
OSG::NodeTransitPtr makeHighlightNode(OSG::Node* node);

} // namespace OSGU
