#pragma once
// The transform node that moves a node: its own, its parent's, or one inserted above it through
// two undoable model commands. Apart from the other scene-graph utilities because it edits through
// the scene model, which itself uses those utilities.

#include "OSGNode.h"

class IOSGModel;

namespace OSGU {

// The node itself when its core is a transform. Otherwise, stepping up past switch nodes, the
// parent when it is a transform with this one child; else a new transform node inserted between
// the parent and the node (add-child, then reparent, both undoable on the model). Null when the
// node (after the switches) has no parent or is a node of the model's fixed layout (logged), or for
// a null node or model.
OSG::Node* findOrInsertTransformNode(OSG::Node* node, IOSGModel* model);

} // namespace OSGU
