#include "NodeAddChild.h"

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
    m_parent->subChild(m_child);
    if (m_formerParent)
        insertChildAt(m_formerParent, m_child, m_formerIndex);
}

bool NodeAddChild::afterRedo()
{
    return postModelEvents({ModelEvent::initKind0(0)});
}

bool NodeAddChild::afterUndo()
{
    return postModelEvents({ModelEvent::initKind0(0)});
}

bool executeNodeAddChild(IOSGModel* model, OSG::Node* parent, OSG::NodeRecPtr child)
{
    if (!model) {
        VLOG_ERROR << "MODCMD::executeNodeAddChild: Invalid model.";
        return false;
    }
    return model->executeCommand(new NodeAddChild(parent, std::move(child)));
}

} // namespace MODCMD
