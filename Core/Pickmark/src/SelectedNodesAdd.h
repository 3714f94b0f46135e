#pragma once
// Adds nodes to the model's selection, undoably. Undo gives back the selection the model had when
// the redo ran (also nodes the redo did not touch). Posts one model event of kind 2 after redo and
// undo, so the views re-select without rebuilding.

#include "ModelCommand.h"

#include "SetOfNodes.h"

class IOSGModel;

namespace MODCMD {

class SelectedNodesAdd : public ModelCommand
{
public:
    SelectedNodesAdd();
    explicit SelectedNodesAdd(const SetOfNodes& nodes);
    ~SelectedNodesAdd() override;

    bool isUndoable() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // Kind 2 only; false without model or event system.
    bool afterRedo() override;
    bool afterUndo() override;

    virtual void setNodes(const SetOfNodes& nodes);
    virtual SetOfNodes getNodes();

private:
    SetOfNodes m_nodes;
    SetOfNodes m_previousSelection;
};

// Runs a SelectedNodesAdd of the nodes on the model; the model's executeCommand result.
bool executeSelectedNodesAdd(IOSGModel* model, SetOfNodes nodes);

} // namespace MODCMD
