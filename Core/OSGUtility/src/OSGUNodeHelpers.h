#pragma once
// Node names and the search and removal of children in a scene graph.

#include "OSGNode.h"

#include <string>

namespace OSGU {

// The container's name; empty when the container is null or has no name.
std::string getNodeName(OSG::AttachmentContainer* container);

// The first node below `root` (root itself never) whose name equals `name` exactly: the children in
// index order, each followed by its own subtree when `recursive`. Null when nothing matches or
// `root` is null.
OSG::NodeRecPtr findNodeByName(OSG::NodeRecPtr root, const std::string& name, bool recursive);

// Removes every child of the node, last first; the number removed (0 for a null node).
OSG::UInt32 removeAllChildren(OSG::NodeRecPtr node);

} // namespace OSGU
