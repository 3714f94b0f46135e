/*
 * Changes a node's name and remembers the former one for undo. prepare() turns away a missing node
 * and the model's layout nodes; each redo then records the current name afresh before it sets the
 * new one.
 */
#include "NodeRename.h"

#include "ExecuteCommand.h"
#include "IOSGModel.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGName.h"

namespace MODCMD {

NodeRename::NodeRename()
{
    setText(QObject::tr("Rename Node"));
}

NodeRename::NodeRename(OSG::NodeRecPtr node, std::string name)
    : m_node(std::move(node))
    , m_newName(std::move(name))
{
    setText(QObject::tr("Rename Node"));
}

bool NodeRename::isUndoable()
{
    return true;
}

bool NodeRename::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
    return m_node != nullptr;
}

bool NodeRename::setName(std::string name)
{
    m_newName = std::move(name);
    return true;
}

std::string NodeRename::getName()
{
    return m_newName;
}

bool NodeRename::prepare()
{
    if (!m_node) {
        VLOG_WARN << "NodeRename::prepare: No node to rename.";
        return false;
    }
    return !refuseLayoutNode(getModel().get(), m_node, "NodeRename::prepare", "renamed");
}

void NodeRename::applyRedoChanges()
{
    if (!m_node)
        return;
    const OSG::Char8* current = OSG::getName(m_node);
    // A node without a name gives null here, which a std::string cannot be built from. The flag
    // keeps "no name" apart from an empty name, since m_oldName is "" in both cases.
    m_hadName = current != nullptr;
    m_oldName = current ? current : "";
    OSG::setName(m_node, m_newName);
}

void NodeRename::applyUndoChanges()
{
    if (!m_node)
        return;
    // Setting "" instead would leave the node with an empty name where it had none.
    if (m_hadName)
        OSG::setName(m_node, m_oldName);
    else
        OSG::clearName(m_node);
}

bool executeNodeRename(IOSGModel* model, OSG::NodeRecPtr node, std::string name)
{
    return executeNew<NodeRename>(model, "executeNodeRename", std::move(node), std::move(name));
}

} // namespace MODCMD
