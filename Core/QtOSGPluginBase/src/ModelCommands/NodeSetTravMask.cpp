/*
 * Sets a node's traversal mask through the model and restores the earlier one on undo. The redo
 * saves the mask that the undo hands back, so the two must run in that order. Subclasses supply a
 * fixed mask, a menu text and the name for log lines, and inherit the rest.
 */
#include "NodeSetTravMask.h"

#include "ExecuteCommand.h"
#include "IOSGModel.h"
#include "Logger.h"

namespace MODCMD {

NodeSetTravMask::NodeSetTravMask()
{
    setText(QObject::tr("Set Trav Mask to Node"));
}

NodeSetTravMask::NodeSetTravMask(OSG::NodeRecPtr node, OSG::UInt32 mask)
    : m_node(std::move(node))
    , m_mask(mask)
{
    setText(QObject::tr("Set Trav Mask to Node"));
}

bool NodeSetTravMask::isUndoable()
{
    return true;
}

void NodeSetTravMask::setNode(OSG::NodeRecPtr node)
{
    // Replaces the node alone; the mask stays as constructed, which is 0 after the default
    // constructor.
    m_node = std::move(node);
}

const char* NodeSetTravMask::className() const
{
    return "NodeSetTravMask";
}

bool NodeSetTravMask::prepare()
{
    if (!m_node)
        VLOG_WARN << className() << "::prepare: No node set.";
    return m_node != nullptr;
}

void NodeSetTravMask::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << className() << "::applyRedoChanges: Invalid model. Aborting.";
        return;
    }
    if (!m_node)
        return;
    // Must be read before the model overwrites it; each redo reads it again, so undo returns to
    // the mask found last.
    m_savedMask = m_node->getTravMask();
    model->setTravMask(m_node, m_mask, false);
}

void NodeSetTravMask::applyUndoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << className() << "::applyUndoChanges: Invalid model. Aborting.";
        return;
    }
    model->setTravMask(m_node, m_savedMask, false);
}

bool executeNodeSetTravMask(IOSGModel* model, OSG::NodeRecPtr node, OSG::UInt32 mask)
{
    return executeNew<NodeSetTravMask>(model, "executeNodeSetTravMask", std::move(node), mask);
}

} // namespace MODCMD
