/*
 * Fills in the removing variant of the selection command: its label and the one model call it
 * makes, with a helper that creates and runs it in one go.
 */
#include "SelectedNodesRemove.h"

#include "ExecuteCommand.h"

#include <QCoreApplication>

namespace MODCMD {

SelectedNodesRemove::SelectedNodesRemove()
{
    setText(QCoreApplication::translate("SelectedNodesRemove", "Remove Nodes from Selection"));
}

SelectedNodesRemove::SelectedNodesRemove(const SetOfNodes& nodes)
    : SelectionChangeCommand(nodes)
{
    setText(QCoreApplication::translate("SelectedNodesRemove", "Remove Nodes from Selection"));
}

SelectedNodesRemove::~SelectedNodesRemove() = default;

void SelectedNodesRemove::changeSelection(IOSGModel& model, const SetOfNodes& nodes)
{
    model.removeSelectedNodes(nodes);
}

bool executeSelectedNodesRemove(IOSGModel* model, SetOfNodes nodes)
{
    // The set was taken by value, so it can be moved on without touching the caller's nodes.
    return executeNew<SelectedNodesRemove>(model, "executeSelectedNodesRemove", std::move(nodes));
}

} // namespace MODCMD
