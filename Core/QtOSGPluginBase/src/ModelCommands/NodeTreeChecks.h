#pragma once
// Checks and placements shared by the commands that move nodes.

#include "OSGNode.h"

namespace MODCMD {

// Whether `node` is `other` or one of its ancestors (moving `node` under `other` would make a cycle).
bool isSelfOrAncestor(const OSG::Node* node, const OSG::Node* other);

// Puts the child at `index` among the parent's children, or last when the index lies beyond them.
void insertChildAt(OSG::Node* parent, OSG::Node* child, OSG::Int32 index);

} // namespace MODCMD
