/*
 * Makes a node and its core from a type name in prepare, and afterwards only hangs that node in
 * and takes it out. m_created separates the two stages: it keeps a second prepare from making
 * another node, lets an unprepared redo catch up, and stops an undo that has nothing to remove.
 */
#include "NodeAddNode.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGFieldContainerFactory.h"
#include "OSGName.h"
#include "OSGNodeCore.h"

namespace MODCMD {

NodeAddNode::NodeAddNode()
{
    setText(QObject::tr("Add Node"));
}

NodeAddNode::NodeAddNode(std::string name, std::string coreType, OSG::NodeRecPtr parent)
    : m_parent(std::move(parent))
    , m_coreType(std::move(coreType))
    , m_name(std::move(name))
{
    setText(QObject::tr("Add Node"));
}

bool NodeAddNode::isUndoable()
{
    return true;
}

void NodeAddNode::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
}

void NodeAddNode::setParent(OSG::NodeRecPtr parent)
{
    m_parent = std::move(parent);
}

void NodeAddNode::setCoreType(std::string coreType)
{
    m_coreType = std::move(coreType);
}

void NodeAddNode::setName(std::string name)
{
    m_name = std::move(name);
}

bool NodeAddNode::prepare()
{
    if (!m_parent) {
        VLOG_WARN << "NodeAddNode::prepare: No parent given; nothing added.";
        return false;
    }
    if (m_created)
        return true;
    OSG::NodeRecPtr node = OSG::Node::create();
    if (!node) {
        VLOG_WARN << "NodeAddNode::applyRedoChanges: creating the Node failed";
        return false;
    }
    // The factory can make field containers of other kinds as well, so the cast decides: "Group"
    // yields a core, while "Node" names a container that is no core and is refused. A rejected
    // container is released when its pointer leaves scope.
    OSG::FieldContainerRecPtr container = OSG::FieldContainerFactory::the()->createContainer(m_coreType.c_str());
    OSG::NodeCoreRecPtr core = dynamic_cast<OSG::NodeCore*>(container.get());
    if (!core) {
        VLOG_WARN << "NodeAddNode::applyRedoChanges: creating the nodeCore failed (\"" << m_coreType
                  << "\" is no node-core type)";
        return false;
    }
    OSG::setName(node, m_name);
    node->setCore(core);
    // The member is set only after node and core both exist, so a failed attempt leaves no
    // half-made node behind.
    m_node = node;
    m_created = true;
    return true;
}

void NodeAddNode::applyRedoChanges()
{
    // Run directly, without the model's preparation: the node is made now.
    if (!m_created && !prepare())
        return;
    m_parent->addChild(m_node);
}

void NodeAddNode::applyUndoChanges()
{
    // The node is removed only while it still hangs under this parent; one that has been moved
    // elsewhere since stays where it is.
    if (m_created && m_parent && m_node->getParent() == m_parent)
        m_parent->subChild(m_node);
}

bool executeNodeAddNode(IOSGModel* model, std::string name, std::string coreType, OSG::NodeRecPtr parent)
{
    return executeNew<NodeAddNode>(model, "executeNodeAddNode", std::move(name), std::move(coreType),
                                   std::move(parent));
}

} // namespace MODCMD
