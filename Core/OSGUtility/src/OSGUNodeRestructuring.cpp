#include "OSGUNodeRestructuring.h"

#include <vector>

namespace OSGU {

namespace {

// Appends the children of `from` to `to`, first first, and removes `from` from `to`'s children.
void moveChildrenUpAndRemove(OSG::Node* from, OSG::Node* to)
{
    const OSG::NodeRecPtr keep(from); // removing it from its parent must not destroy it midway
    std::vector<OSG::NodeRecPtr> children;
    for (OSG::UInt32 i = 0; i < from->getNChildren(); ++i)
        children.push_back(from->getChild(i));
    for (const OSG::NodeRecPtr& child : children)
        to->addChild(child);
    to->subChild(from);
}

} // namespace

bool dissolveNode(OSG::NodeRecPtr node)
{
    OSG::Node* parent = node ? node->getParent() : nullptr;
    if (!parent)
        return false;
    moveChildrenUpAndRemove(node, parent);
    return true;
}

bool collapseSingleChild(OSG::NodeRecPtr node)
{
    if (!node || node->getNChildren() != 1 || !node->getChild(0))
        return false;
    moveChildrenUpAndRemove(node->getChild(0), node);
    return true;
}

bool collapseChildById(OSG::NodeRecPtr node, OSG::UInt32 id)
{
    if (!node)
        return false;
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i) {
        OSG::Node* child = node->getChild(i);
        if (child && child->getId() == id) {
            moveChildrenUpAndRemove(child, node);
            return true;
        }
    }
    return false;
}

} // namespace OSGU
