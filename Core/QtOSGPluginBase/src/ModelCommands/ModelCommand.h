#pragma once
// Base of every model command: holds its model weakly (a command never keeps its model alive) and,
// after each redo and undo, posts the model events of kind 0 (content) and kind 2 (selection).
//
// Ownership: IOSGModel::executeCommand pushes an undoable command on the model's undo stack; the
// model's undo history owns it from then on (an undoable command that fails to prepare is deleted by
// the model). A command that is not undoable is run once and stays the caller's.

#include "IModelCommand.h"
#include "ModelEvent.h"
#include "OSGNode.h"

#include <initializer_list>
#include <vector>

namespace MODCMD {

class ModelCommand : public IModelCommand
{
public:
    ModelCommand();
    ~ModelCommand() override;

    // applyRedoChanges, then afterRedo.
    void redo() override;
    // applyUndoChanges, then afterUndo.
    void undo() override;
    // False: commands are not undoable unless they say so.
    bool isUndoable() override;
    // False (logged) for a null model, which leaves an earlier model in place.
    bool setModel(std::shared_ptr<IOSGModel> model) override;
    // Empty (logged) when no model was set or it no longer exists.
    std::shared_ptr<IOSGModel> getModel() override;
    // Post kind 0 (value 0), then kind 2; false without model or event system.
    bool afterRedo() override;
    bool afterUndo() override;
    // False: a command that is not undoable clears the undo history.
    bool keepsUndoHistory() override;
    // True: nothing to ready.
    bool prepare() override;
    // 0: the command keeps nothing out of the scene.
    std::size_t heldBytes() const override;

protected:
    // Stamps the events with the model's identifier and posts them in order through the model's
    // event system; false (nothing posted) without model or event system.
    bool postModelEvents(std::initializer_list<ModelEvent> events);
    // One event of kind 0 (value 0): for commands that change the scene but not the selection.
    bool postContentChanged();
    // One event of kind 2: for commands that change only the selection.
    bool postSelectionChanged();

    // For heldBytes: the size of the subtrees of those nodes that hang under no parent (out of the
    // scene, kept by the command), each container counted once (see OSG::getReachableBinSize).
    static std::size_t sizeOfDetached(const std::vector<OSG::NodeRecPtr>& nodes);

private:
    std::weak_ptr<IOSGModel> m_model;
};

} // namespace MODCMD
