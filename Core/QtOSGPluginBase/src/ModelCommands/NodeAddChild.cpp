/*
 * Leaves the tree change to one NodeMove, which redo applies and undo reverts with the same child
 * and parent. Before that, prepare checks that both ends are set and that the model permits the
 * move.
 */
#include "NodeAddChild.h"

#include "ExecuteCommand.h"
#include "IOSGModel.h"
#include "Logger.h"
#include "NodeTreeChecks.h"

namespace MODCMD {

NodeAddChild::NodeAddChild()
{
    setText(QObject::tr("Add Child"));
}

NodeAddChild::NodeAddChild(OSG::NodeRecPtr parent, OSG::NodeRecPtr child)
    : m_child(std::move(child))
    , m_parent(std::move(parent))
{
    setText(QObject::tr("Add Child"));
}

bool NodeAddChild::isUndoable()
{
    return true;
}

void NodeAddChild::setParent(OSG::NodeRecPtr parent)
{
    m_parent = std::move(parent);
}

void NodeAddChild::setChild(OSG::NodeRecPtr child)
{
    m_child = std::move(child);
}

bool NodeAddChild::prepare()
{
    if (!m_child || !m_parent) {
        VLOG_WARN << "NodeAddChild::prepare: The parent or the child is missing; nothing to add.";
        return false;
    }
    return canMoveUnder(getModel().get(), m_child, m_parent, "NodeAddChild::prepare");
}

void NodeAddChild::applyRedoChanges()
{
    m_move.apply(m_child, m_parent, "NodeAddChild::applyRedoChanges");
}

void NodeAddChild::applyUndoChanges()
{
    // The revert uses the current child and parent, so calling a setter between a redo and its
    // undo would hand it a pair that was never applied.
    m_move.revert(m_child, m_parent, "NodeAddChild::applyUndoChanges");
}

bool executeNodeAddChild(IOSGModel* model, OSG::Node* parent, OSG::NodeRecPtr child)
{
    return executeNew<NodeAddChild>(model, "executeNodeAddChild", parent, std::move(child));
}

} // namespace MODCMD
