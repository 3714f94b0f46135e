#include "SelectedNodesRemove.h"

#include "ExecuteCommand.h"

#include <QCoreApplication>

namespace MODCMD {

SelectedNodesRemove::SelectedNodesRemove()
{
    setText(QCoreApplication::translate("SelectedNodesRemove", "Remove Nodes from Selection"));
}

SelectedNodesRemove::SelectedNodesRemove(const SetOfNodes& nodes)
    : m_nodes(nodes)
{
    setText(QCoreApplication::translate("SelectedNodesRemove", "Remove Nodes from Selection"));
}

SelectedNodesRemove::~SelectedNodesRemove() = default;

bool SelectedNodesRemove::isUndoable()
{
    return true;
}

void SelectedNodesRemove::setNodes(const SetOfNodes& nodes)
{
    if (&nodes != &m_nodes)
        m_nodes = nodes;
}

SetOfNodes SelectedNodesRemove::getNodes()
{
    return m_nodes;
}

void SelectedNodesRemove::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    m_previousSelection = model->getSelectedNodes();
    model->removeSelectedNodes(m_nodes);
}

void SelectedNodesRemove::applyUndoChanges()
{
    if (std::shared_ptr<IOSGModel> model = getModel())
        model->setSelectedNodes(m_previousSelection);
}

bool SelectedNodesRemove::afterRedo()
{
    return postSelectionChanged();
}

bool SelectedNodesRemove::afterUndo()
{
    return postSelectionChanged();
}

bool executeSelectedNodesRemove(IOSGModel* model, SetOfNodes nodes)
{
    return executeNew<SelectedNodesRemove>(model, "executeSelectedNodesRemove", std::move(nodes));
}

} // namespace MODCMD
