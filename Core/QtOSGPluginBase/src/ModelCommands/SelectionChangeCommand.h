#pragma once
// Base of the commands that change the model's selection, undoably, so that selection changes take
// part in the undo history. The redo keeps the selection the model had when it ran (also nodes the
// command does not touch) and the undo gives it back. Posts one model event of kind 2 after redo and
// undo, so the views re-select without rebuilding. A command says only how its nodes change the
// selection.

#include "ModelCommand.h"

#include "SetOfNodes.h"

class IOSGModel;

namespace MODCMD {

class SelectionChangeCommand : public ModelCommand
{
public:
    ~SelectionChangeCommand() override;

    bool isUndoable() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // Kind 2 only; false without model or event system.
    bool afterRedo() override;
    bool afterUndo() override;

    virtual void setNodes(const SetOfNodes& nodes);
    virtual SetOfNodes getNodes();

protected:
    SelectionChangeCommand();
    explicit SelectionChangeCommand(SetOfNodes nodes);

    // Changes the model's selection by the command's nodes.
    virtual void changeSelection(IOSGModel& model, const SetOfNodes& nodes) = 0;

private:
    SetOfNodes m_nodes;
    SetOfNodes m_previousSelection;
};

} // namespace MODCMD
