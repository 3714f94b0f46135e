#include "SelectedNodesSet.h"

#include "ExecuteCommand.h"

namespace MODCMD {

SelectedNodesSet::SelectedNodesSet()
{
    setText(QObject::tr("Set Selected Nodes"));
}

SelectedNodesSet::SelectedNodesSet(SetOfNodes nodes)
    : m_newSelection(std::move(nodes))
{
    setText(QObject::tr("Set Selected Nodes"));
}

SelectedNodesSet::~SelectedNodesSet() = default;

bool SelectedNodesSet::isUndoable()
{
    return true;
}

void SelectedNodesSet::setNodes(const SetOfNodes& nodes)
{
    m_newSelection = nodes;
}

SetOfNodes SelectedNodesSet::getNodes()
{
    return m_newSelection;
}

void SelectedNodesSet::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    m_oldSelection = model->getSelectedNodes();
    model->setSelectedNodes(m_newSelection);
}

void SelectedNodesSet::applyUndoChanges()
{
    if (std::shared_ptr<IOSGModel> model = getModel())
        model->setSelectedNodes(m_oldSelection);
}

bool SelectedNodesSet::afterRedo()
{
    return postSelectionChanged();
}

bool SelectedNodesSet::afterUndo()
{
    return postSelectionChanged();
}

bool executeSelectedNodesSet(IOSGModel* model, SetOfNodes nodes)
{
    return executeNew<SelectedNodesSet>(model, "executeSelectedNodesSet", std::move(nodes));
}

} // namespace MODCMD
