/*
 * Replaces the model's whole selection by the command's nodes; the base class remembers the old
 * selection, restores it and posts the event.
 */
#include "SelectedNodesSet.h"

#include "ExecuteCommand.h"

namespace MODCMD {

SelectedNodesSet::SelectedNodesSet()
{
    setText(QObject::tr("Set Selected Nodes"));
}

SelectedNodesSet::SelectedNodesSet(SetOfNodes nodes)
    : SelectionChangeCommand(std::move(nodes))
{
    setText(QObject::tr("Set Selected Nodes"));
}

SelectedNodesSet::~SelectedNodesSet() = default;

void SelectedNodesSet::changeSelection(IOSGModel& model, const SetOfNodes& nodes)
{
    // Replaces, not adds: with A and B selected, a command holding C leaves only C.
    model.setSelectedNodes(nodes);
}

bool executeSelectedNodesSet(IOSGModel* model, SetOfNodes nodes)
{
    return executeNew<SelectedNodesSet>(model, "executeSelectedNodesSet", std::move(nodes));
}

} // namespace MODCMD
