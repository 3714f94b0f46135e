#include "SelectedNodesAdd.h"

#include "ExecuteCommand.h"

#include <QCoreApplication>

namespace MODCMD {

SelectedNodesAdd::SelectedNodesAdd()
{
    setText(QCoreApplication::translate("SelectedNodesAdd", "Add Nodes to Selection"));
}

SelectedNodesAdd::SelectedNodesAdd(const SetOfNodes& nodes)
    : m_nodes(nodes)
{
    setText(QCoreApplication::translate("SelectedNodesAdd", "Add Nodes to Selection"));
}

SelectedNodesAdd::~SelectedNodesAdd() = default;

bool SelectedNodesAdd::isUndoable()
{
    return true;
}

void SelectedNodesAdd::setNodes(const SetOfNodes& nodes)
{
    if (&nodes != &m_nodes)
        m_nodes = nodes;
}

SetOfNodes SelectedNodesAdd::getNodes()
{
    return m_nodes;
}

void SelectedNodesAdd::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    m_previousSelection = model->getSelectedNodes();
    model->addSelectedNodes(m_nodes);
}

void SelectedNodesAdd::applyUndoChanges()
{
    if (std::shared_ptr<IOSGModel> model = getModel())
        model->setSelectedNodes(m_previousSelection);
}

bool SelectedNodesAdd::afterRedo()
{
    return postSelectionChanged();
}

bool SelectedNodesAdd::afterUndo()
{
    return postSelectionChanged();
}

bool executeSelectedNodesAdd(IOSGModel* model, SetOfNodes nodes)
{
    return executeNew<SelectedNodesAdd>(model, "executeSelectedNodesAdd", std::move(nodes));
}

} // namespace MODCMD
