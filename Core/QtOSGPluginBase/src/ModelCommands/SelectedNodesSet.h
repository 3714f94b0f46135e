#pragma once
// Makes a set of nodes the model's selection, undoably (see SelectionChangeCommand).

#include "SelectionChangeCommand.h"

namespace MODCMD {

class SelectedNodesSet : public SelectionChangeCommand
{
public:
    SelectedNodesSet();
    explicit SelectedNodesSet(SetOfNodes nodes);
    ~SelectedNodesSet() override;

protected:
    void changeSelection(IOSGModel& model, const SetOfNodes& nodes) override;
};

bool executeSelectedNodesSet(IOSGModel* model, SetOfNodes nodes);

} // namespace MODCMD
