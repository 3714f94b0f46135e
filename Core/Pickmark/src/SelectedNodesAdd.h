#pragma once
// Adds nodes to the model's selection, undoably (see SelectionChangeCommand).

#include "SelectionChangeCommand.h"

namespace MODCMD {

class SelectedNodesAdd : public SelectionChangeCommand
{
public:
    SelectedNodesAdd();
    explicit SelectedNodesAdd(const SetOfNodes& nodes);
    ~SelectedNodesAdd() override;

protected:
    void changeSelection(IOSGModel& model, const SetOfNodes& nodes) override;
};

// Runs a SelectedNodesAdd of the nodes on the model; the model's executeCommand result.
bool executeSelectedNodesAdd(IOSGModel* model, SetOfNodes nodes);

} // namespace MODCMD
