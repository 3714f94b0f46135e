/*
 * Wraps the subclass's changeSelection in a snapshot: the redo stores the whole selection before
 * calling it, and the undo puts that snapshot back. The event goes out from the after-hooks, apart
 * from the change itself.
 */
#include "SelectionChangeCommand.h"

#include "IOSGModel.h"

#include <utility>

namespace MODCMD {

SelectionChangeCommand::SelectionChangeCommand() = default;

SelectionChangeCommand::SelectionChangeCommand(SetOfNodes nodes)
    : m_nodes(std::move(nodes))
{}

SelectionChangeCommand::~SelectionChangeCommand() = default;

bool SelectionChangeCommand::isUndoable()
{
    return true;
}

void SelectionChangeCommand::setNodes(const SetOfNodes& nodes)
{
    if (&nodes != &m_nodes)
        m_nodes = nodes;
}

SetOfNodes SelectionChangeCommand::getNodes()
{
    return m_nodes;
}

void SelectionChangeCommand::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    // Taken anew on each redo and before the change, so the undo restores what was selected just
    // then.
    m_previousSelection = model->getSelectedNodes();
    changeSelection(*model, m_nodes);
}

void SelectionChangeCommand::applyUndoChanges()
{
    if (std::shared_ptr<IOSGModel> model = getModel())
        model->setSelectedNodes(m_previousSelection);
}

bool SelectionChangeCommand::afterRedo()
{
    return postSelectionChanged();
}

bool SelectionChangeCommand::afterUndo()
{
    return postSelectionChanged();
}

} // namespace MODCMD
