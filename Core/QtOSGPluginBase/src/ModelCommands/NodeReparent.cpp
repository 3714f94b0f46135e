/*
 * Moves a list of nodes under one new parent and back. prepare() judges the list as a whole, a
 * redo walks it forwards and lets one NodeMove per node record the former place, and undo walks it
 * backwards through the same records. m_moves and m_nodes are matched by index, so the list must
 * not change between a redo and its undo.
 */
#include "NodeReparent.h"

#include "ExecuteCommand.h"
#include "IOSGModel.h"
#include "Logger.h"
#include "NodeTreeChecks.h"

#include <algorithm>

namespace MODCMD {

NodeReparent::NodeReparent()
{
    setText(QObject::tr("Reparent Node"));
}

NodeReparent::NodeReparent(OSG::NodeRecPtr newParent, std::vector<OSG::NodeRecPtr> nodes)
    : m_newParent(std::move(newParent))
{
    setText(QObject::tr("Reparent Node"));
    setNodes(std::move(nodes));
}

bool NodeReparent::isUndoable()
{
    return true;
}

void NodeReparent::setNewParent(OSG::NodeRecPtr newParent)
{
    m_newParent = std::move(newParent);
}

OSG::NodeRecPtr NodeReparent::getNewParent()
{
    return m_newParent;
}

void NodeReparent::setNodes(std::vector<OSG::NodeRecPtr> nodes)
{
    m_nodes = std::move(nodes);
}

std::vector<OSG::NodeRecPtr> NodeReparent::getNodes()
{
    return m_nodes;
}

bool NodeReparent::prepare()
{
    if (!m_newParent) {
        VLOG_WARN << "NodeReparent::prepare: Invalid new parent.";
        return false;
    }
    std::shared_ptr<IOSGModel> model = getModel();
    // One layout node refuses the whole command, whereas below a single movable node is enough to
    // accept it; the redo skips the others.
    for (const OSG::NodeRecPtr& node : m_nodes)
        if (refuseLayoutNode(model.get(), node, "NodeReparent::prepare", "moved"))
            return false;
    for (const OSG::NodeRecPtr& node : m_nodes)
        if (node && node->getParent() && !isSelfOrAncestor(node, m_newParent))
            return true;
    VLOG_WARN << "NodeReparent::prepare: None of the nodes can be moved.";
    return false;
}

void NodeReparent::applyRedoChanges()
{
    // Fresh records make a skipped node's revert() do nothing, as its move was not applied.
    m_moves.assign(m_nodes.size(), NodeMove());
    if (!m_newParent) {
        VLOG_WARN << "NodeReparent::applyRedoChanges: Invalid new parent.";
        return;
    }
    std::shared_ptr<IOSGModel> model = getModel();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        OSG::Node* node = m_nodes[i];
        if (!node || !node->getParent()) {
            VLOG_WARN << "NodeReparent::applyRedoChanges: Getting ParentNode during Drag and Drop failed";
            continue;
        }
        if (!refuseLayoutNode(model.get(), node, "NodeReparent::applyRedoChanges", "moved"))
            m_moves[i].apply(node, m_newParent, "NodeReparent::applyRedoChanges");
    }
}

// The order matters for the indexes. From children A, B, C, moving A and then B records index 0
// for both. Returning B first gives B, C and then A, B, C; returning A first would end in B, A, C.
void NodeReparent::applyUndoChanges()
{
    // Last moved first, so every node finds its former siblings where they were.
    for (std::size_t i = std::min(m_moves.size(), m_nodes.size()); i-- > 0;) {
        if (!m_nodes[i]) {
            VLOG_WARN << "NodeReparent::applyUndoChanges: Getting currentNode failed during undo()-command (DragDrop)";
            continue;
        }
        m_moves[i].revert(m_nodes[i], m_newParent, "NodeReparent::applyUndoChanges");
    }
}

bool executeNodeReparent(IOSGModel* model, OSG::NodeRecPtr newParent, std::vector<OSG::NodeRecPtr> nodes)
{
    return executeNew<NodeReparent>(model, "executeNodeReparent", std::move(newParent), std::move(nodes));
}

} // namespace MODCMD
