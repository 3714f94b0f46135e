/*
 * Supplies what sets the add command apart from its base class: the display text and the selection
 * change itself, plus a helper that runs the command.
 */
#include "SelectedNodesAdd.h"

#include "ExecuteCommand.h"

#include <QCoreApplication>

namespace MODCMD {

SelectedNodesAdd::SelectedNodesAdd()
{
    // Set in both constructors, as neither delegates to the other; the undo stack shows this text.
    setText(QCoreApplication::translate("SelectedNodesAdd", "Add Nodes to Selection"));
}

SelectedNodesAdd::SelectedNodesAdd(const SetOfNodes& nodes)
    : SelectionChangeCommand(nodes)
{
    setText(QCoreApplication::translate("SelectedNodesAdd", "Add Nodes to Selection"));
}

SelectedNodesAdd::~SelectedNodesAdd() = default;

void SelectedNodesAdd::changeSelection(IOSGModel& model, const SetOfNodes& nodes)
{
    model.addSelectedNodes(nodes);
}

bool executeSelectedNodesAdd(IOSGModel* model, SetOfNodes nodes)
{
    return executeNew<SelectedNodesAdd>(model, "executeSelectedNodesAdd", std::move(nodes));
}

} // namespace MODCMD
