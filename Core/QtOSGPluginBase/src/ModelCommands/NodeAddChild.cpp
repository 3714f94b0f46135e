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
    if (refuseLayoutNode(getModel().get(), m_child, "NodeAddChild::prepare", "moved"))
        return false;
    if (isSelfOrAncestor(m_child, m_parent)) {
        VLOG_WARN << "NodeAddChild::prepare: The child is the parent or one of its ancestors.";
        return false;
    }
    return true;
}

void NodeAddChild::applyRedoChanges()
{
    m_formerParent = nullptr;
    m_formerIndex = -1;
    if (!m_child || !m_parent)
        return;
    if (isSelfOrAncestor(m_child, m_parent)) {
        VLOG_WARN << "NodeAddChild::applyRedoChanges: The child is the parent or one of its ancestors.";
        return;
    }
    m_formerParent = m_child->getParent();
    if (m_formerParent)
        m_formerIndex = m_formerParent->findChild(m_child);
    m_parent->addChild(m_child);
}

void NodeAddChild::applyUndoChanges()
{
    if (!m_child || !m_parent || m_child->getParent() != m_parent)
        return;
    if (!m_formerParent)
        m_parent->subChild(m_child);
    else
        returnChild(m_formerParent, m_child, m_formerIndex, "NodeAddChild::applyUndoChanges");
}

bool executeNodeAddChild(IOSGModel* model, OSG::Node* parent, OSG::NodeRecPtr child)
{
    return executeNew<NodeAddChild>(model, "executeNodeAddChild", parent, std::move(child));
}

} // namespace MODCMD
