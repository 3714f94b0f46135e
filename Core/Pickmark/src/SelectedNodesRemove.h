#pragma once
// Removes nodes from the model's selection, undoably (see SelectionChangeCommand).

#include "SelectionChangeCommand.h"

namespace MODCMD {

class SelectedNodesRemove : public SelectionChangeCommand
{
public:
    SelectedNodesRemove();
    explicit SelectedNodesRemove(const SetOfNodes& nodes);
    ~SelectedNodesRemove() override;

protected:
    void changeSelection(IOSGModel& model, const SetOfNodes& nodes) override;
};

// Runs a SelectedNodesRemove of the nodes on the model; the model's executeCommand result.
bool executeSelectedNodesRemove(IOSGModel* model, SetOfNodes nodes);

} // namespace MODCMD
