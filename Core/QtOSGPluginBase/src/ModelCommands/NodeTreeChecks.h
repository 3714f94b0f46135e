#pragma once
// Checks and placements shared by the commands that move nodes.

#include "OSGNode.h"

#include <vector>

class IOSGModel;

namespace MODCMD {

// Whether `node` is `other` or one of its ancestors (moving `node` under `other` would make a cycle).
bool isSelfOrAncestor(const OSG::Node* node, const OSG::Node* other);

// Puts the child at `index` among the parent's children, or last when the index lies beyond them.
void insertChildAt(OSG::Node* parent, OSG::Node* child, OSG::Int32 index);

// Moves the child back under `parent` at `index` (see insertChildAt). When that would hang the child
// below itself, it stays where it is and false is returned (a warning naming `who` is logged), so a
// refused insertion never drops a node from the tree.
bool returnChild(OSG::Node* parent, OSG::Node* child, OSG::Int32 index, const char* who);

// Gives the parent exactly these children in this order; nodes not listed that hang there stay,
// after the listed ones.
void setChildOrder(OSG::Node* parent, const std::vector<OSG::NodeRecPtr>& children);

// The node's children in order.
std::vector<OSG::NodeRecPtr> childrenOf(const OSG::Node* node);

// The model's CAMERAS node: the child of its SCENE node that carries the cameras name; null when
// there is none.
OSG::NodeRecPtr camerasNode(IOSGModel& model);

// Whether the node is one of the model's fixed layout nodes (ROOT, STAGES, RENDER_ROOT, APPEARANCE,
// TOOLS, FILE_ROOT, SCENE, BEACONS, CAMERAS, PLUGIN_DATA). The model finds the lights of loaded
// scenes, the scene itself and the saved file's parts through these nodes, so commands never
// delete, move, hide or rename them.
bool isLayoutNode(IOSGModel& model, const OSG::Node* node);

// Logs that `who` refuses to `what` the layout node and returns true when the node is one; false
// (nothing logged) otherwise, and without model.
bool refuseLayoutNode(IOSGModel* model, const OSG::Node* node, const char* who, const char* what);

// Whether `who` may hang `node` under `target`: both given, the node none of the model's layout nodes,
// and neither the target nor one of its ancestors. Logs a warning when not.
bool canMoveUnder(IOSGModel* model, const OSG::Node* node, const OSG::Node* target, const char* who);

// A node that a command hangs under another one, and where it hung before: undo puts it back at its
// former place among its former parent's children, or takes it out again when it hung nowhere. A
// command that moves several nodes reverts their moves last first.
class NodeMove
{
public:
    // Records the node's place and appends it to the target's children; false (logged as `who`,
    // nothing moved) when it would hang below itself.
    bool apply(OSG::Node* node, OSG::Node* target, const char* who);
    // While the node still hangs under the target, puts it back where the last apply found it; false
    // when it stays where it is (nothing applied, moved on since, or its former parent now lies below
    // it, which is logged).
    bool revert(OSG::Node* node, OSG::Node* target, const char* who);

private:
    OSG::NodeRecPtr m_formerParent;
    OSG::Int32 m_formerIndex = -1;
    bool m_applied = false;
};

} // namespace MODCMD
