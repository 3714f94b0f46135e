#pragma once
// Makes a set of nodes the model's selection, undoably, so that selection changes take part in the
// undo history. Undo gives back the selection the model had when the redo ran. Posts one model event
// of kind 2 after redo and undo, so the views re-select without rebuilding.

#include "ModelCommand.h"

#include "SetOfNodes.h"

class IOSGModel;

namespace MODCMD {

class SelectedNodesSet : public ModelCommand
{
public:
    SelectedNodesSet();
    explicit SelectedNodesSet(SetOfNodes nodes);
    ~SelectedNodesSet() override;

    bool isUndoable() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // Kind 2 only; false without model or event system.
    bool afterRedo() override;
    bool afterUndo() override;

    virtual void setNodes(const SetOfNodes& nodes);
    virtual SetOfNodes getNodes();

private:
    SetOfNodes m_newSelection;
    SetOfNodes m_oldSelection;
};

bool executeSelectedNodesSet(IOSGModel* model, SetOfNodes nodes);

} // namespace MODCMD
