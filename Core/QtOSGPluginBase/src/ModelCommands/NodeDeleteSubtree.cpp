/*
 * Remembers the node's index among its siblings on redo and uses it on undo to restore the order.
 * The counted node pointer keeps the subtree alive in between, and heldParts reports it for as
 * long as it has no parent.
 */
#include "NodeDeleteSubtree.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "NodeTreeChecks.h"

namespace MODCMD {

NodeDeleteSubtree::NodeDeleteSubtree()
{
    setText(QObject::tr("Delete Subtree"));
}

NodeDeleteSubtree::NodeDeleteSubtree(OSG::NodeRecPtr parent, OSG::NodeRecPtr node)
    : m_node(std::move(node))
    , m_parent(std::move(parent))
{
    setText(QObject::tr("Delete Subtree"));
}

bool NodeDeleteSubtree::isUndoable()
{
    return true;
}

void NodeDeleteSubtree::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
}

OSG::NodeRecPtr NodeDeleteSubtree::getNode()
{
    return m_node;
}

void NodeDeleteSubtree::setParent(OSG::NodeRecPtr parent)
{
    m_parent = std::move(parent);
}

OSG::NodeRecPtr NodeDeleteSubtree::getParent()
{
    return m_parent;
}

bool NodeDeleteSubtree::prepare()
{
    // The empty checks come first, so getParent is not called on a missing node. A missing parent
    // is logged with the same text as a wrong one.
    if (!m_node || !m_parent || m_node->getParent() != m_parent) {
        VLOG_WARN << "NodeDeleteSubtree::prepare: "
                  << (m_node ? "The node is not a child of the given parent" : "No node given") << "; nothing deleted.";
        return false;
    }
    return !refuseLayoutNode(getModel().get(), m_node, "NodeDeleteSubtree::prepare", "deleted");
}

void NodeDeleteSubtree::applyRedoChanges()
{
    // The index is looked up on every redo, since the siblings may have changed. For children A,
    // N, B it is 1 for N, and undo puts N back between A and B.
    m_index = m_node && m_parent ? m_parent->findChild(m_node) : -1;
    if (m_index >= 0)
        m_parent->subChild(m_node);
}

void NodeDeleteSubtree::applyUndoChanges()
{
    // An index of -1 means the redo took nothing out, so there is nothing to return. A node that
    // has gained a parent since is left there.
    if (m_index >= 0 && !m_node->getParent())
        returnChild(m_parent, m_node, m_index, "NodeDeleteSubtree::applyUndoChanges");
}

std::vector<const OSG::FieldContainer*> NodeDeleteSubtree::heldParts() const
{
    return detachedOf({m_node});
}

bool executeNodeDeleteSubtree(IOSGModel* model, OSG::NodeRecPtr parent, OSG::NodeRecPtr node)
{
    return executeNew<NodeDeleteSubtree>(model, "executeNodeDeleteSubtree", std::move(parent), std::move(node));
}

} // namespace MODCMD
