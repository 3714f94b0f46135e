#pragma once
// Removing a grouping node from a tree while keeping the nodes it holds.

#include "OSGNode.h"

namespace OSGU {

// Moves the node's children, in order, to the end of its parent's children and removes the node
// from its parent. False when the node is null or has no parent.
bool dissolveNode(OSG::NodeRecPtr node);

// Replaces the node's only child by that child's children, appended in order. False when the node
// is null or does not have exactly one child.
bool collapseSingleChild(OSG::NodeRecPtr node);

// Replaces the node's first child with the field-container id by that child's children, appended
// in order. False when the node is null or has no such child.
bool collapseChildById(OSG::NodeRecPtr node, OSG::UInt32 id);

} // namespace OSGU
