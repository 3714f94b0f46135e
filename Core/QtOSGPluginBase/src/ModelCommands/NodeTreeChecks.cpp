/*
 * Keeps the node tree free of cycles and puts moved nodes back where they were. The cycle test
 * isSelfOrAncestor() stands before the insertions in returnChild(), setChildOrder() and
 * NodeMove::apply(), while insertChildAt() itself does not check. NodeMove pairs apply() with a
 * later revert(), which goes through returnChild(). The layout checks compare a node with those
 * the model names, and they log the refusal for the calling command.
 */
#include "NodeTreeChecks.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "OSGUNodeHelpers.h"

namespace MODCMD {

// Climbs from `other` to the root, starting with `other` itself, so a node counts as its own
// ancestor here. A null `other` gives false.
bool isSelfOrAncestor(const OSG::Node* node, const OSG::Node* other)
{
    for (const OSG::Node* current = other; current; current = current->getParent())
        if (current == node)
            return true;
    return false;
}

void insertChildAt(OSG::Node* parent, OSG::Node* child, OSG::Int32 index)
{
    // A negative index, such as the -1 of a child that was not found, also appends.
    if (index >= 0 && static_cast<OSG::UInt32>(index) < parent->getNChildren())
        parent->insertChild(static_cast<OSG::UInt32>(index), child);
    else
        parent->addChild(child);
}

bool returnChild(OSG::Node* parent, OSG::Node* child, OSG::Int32 index, const char* who)
{
    if (!parent || !child)
        return false;
    if (isSelfOrAncestor(child, parent)) {
        VLOG_WARN << who << ": The node's former parent now lies below it; the node stays where it is.";
        return false;
    }
    // Taken out before the insertion, so the index counts the siblings without the child, as it
    // does when the child already hangs under this parent.
    if (OSG::Node* current = child->getParent())
        current->subChild(child);
    insertChildAt(parent, child, index);
    return true;
}

void setChildOrder(OSG::Node* parent, const std::vector<OSG::NodeRecPtr>& children)
{
    if (!parent)
        return;
    // `place` is the next slot to fill. With children A, B, C and the list C, A: C is taken out
    // and inserted at 0, giving C, A, B; A then already sits at 1 and is left alone; B stays
    // behind them.
    OSG::UInt32 place = 0;
    for (const OSG::NodeRecPtr& child : children) {
        if (!child || isSelfOrAncestor(child, parent))
            continue;
        if (place < parent->getNChildren() && parent->getChild(place) == child) {
            ++place;
            continue;
        }
        if (OSG::Node* current = child->getParent())
            current->subChild(child);
        insertChildAt(parent, child, static_cast<OSG::Int32>(place++));
    }
}

// Returns a copy that holds references, so it keeps the order while the children are moved about.
// A null node gives an empty list.
std::vector<OSG::NodeRecPtr> childrenOf(const OSG::Node* node)
{
    std::vector<OSG::NodeRecPtr> children;
    if (node)
        for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
            children.push_back(node->getChild(i));
    return children;
}

OSG::NodeRecPtr camerasNode(IOSGModel& model)
{
    return OSGU::findNodeByName(model.getSceneNode(), model.getCamerasNodeName(), false);
}

bool isLayoutNode(IOSGModel& model, const OSG::Node* node)
{
    // Needed because a layout entry can be null, for instance when there is no cameras node, and a
    // null node would then match it.
    if (!node)
        return false;
    const OSG::NodeRecPtr layout[] = {model.getRootNode(),       model.getStagesNode(),  model.getRenderRootNode(),
                                      model.getAppearanceNode(), model.getToolsNode(),   model.getFileRootNode(),
                                      model.getSceneNode(),      model.getBeaconsNode(), model.getPluginDataNode(),
                                      camerasNode(model)};
    for (const OSG::NodeRecPtr& candidate : layout)
        if (candidate == node)
            return true;
    return false;
}

bool refuseLayoutNode(IOSGModel* model, const OSG::Node* node, const char* who, const char* what)
{
    if (!model || !isLayoutNode(*model, node))
        return false;
    VLOG_WARN << who << ": \"" << OSGU::getNodeName(const_cast<OSG::Node*>(node))
              << "\" belongs to the model's fixed layout and cannot be " << what << ".";
    return true;
}

bool canMoveUnder(IOSGModel* model, const OSG::Node* node, const OSG::Node* target, const char* who)
{
    if (!node || !target) {
        VLOG_WARN << who << ": " << (node ? "No node to hang it under" : "No node") << " given; nothing moved.";
        return false;
    }
    if (refuseLayoutNode(model, node, who, "moved"))
        return false;
    if (isSelfOrAncestor(node, target)) {
        VLOG_WARN << who << ": A node cannot be moved below itself.";
        return false;
    }
    return true;
}

bool NodeMove::apply(OSG::Node* node, OSG::Node* target, const char* who)
{
    // Cleared before the checks, so that after a refused move revert() does nothing instead of
    // using an older place.
    m_applied = false;
    m_formerParent = nullptr;
    m_formerIndex = -1;
    if (!node || !target)
        return false;
    if (isSelfOrAncestor(node, target)) {
        VLOG_WARN << who << ": A node cannot be moved below itself.";
        return false;
    }
    // Parent and index have to be read before addChild(), which takes the node away from its
    // former parent.
    m_formerParent = node->getParent();
    if (m_formerParent)
        m_formerIndex = m_formerParent->findChild(node);
    target->addChild(node);
    m_applied = true;
    return true;
}

bool NodeMove::revert(OSG::Node* node, OSG::Node* target, const char* who)
{
    // A node that has since moved elsewhere is left there.
    if (!m_applied || !node || !target || node->getParent() != target)
        return false;
    if (m_formerParent)
        return returnChild(m_formerParent, node, m_formerIndex, who);
    target->subChild(node);
    return true;
}

} // namespace MODCMD
