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

    // applyRedoChanges, then afterRedo (the drawn copies of the held parts let go in between).
    void redo() override;
    // applyUndoChanges, then afterUndo (likewise).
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
    // The size of heldParts, each container counted once (see OSG::getReachableBinSize).
    std::size_t heldBytes() const override;

protected:
    // Stamps the events with the model's identifier and posts them in order through the model's
    // event system; false (nothing posted) without model or event system.
    bool postModelEvents(std::initializer_list<ModelEvent> events);
    // One event of kind 0 (value 0): for commands that change the scene but not the selection.
    bool postContentChanged();
    // One event of kind 2: for commands that change only the selection.
    bool postSelectionChanged();

    // The scene data that the command alone keeps out of the scene for its undo or redo (subtrees
    // taken out, former geometry data, materials taken off), by the containers it is reached from;
    // none by default. No view draws them, so after each run the drawing's copies of them are let
    // go (OSG::releaseDrawnCopies): kept for an undo, they cost only their own data.
    virtual std::vector<const OSG::FieldContainer*> heldParts() const;
    // For heldParts: those of the nodes that hang under no parent (out of the scene, kept by the
    // command).
    static std::vector<const OSG::FieldContainer*> detachedOf(const std::vector<OSG::NodeRecPtr>& nodes);

private:
    std::weak_ptr<IOSGModel> m_model;
};

} // namespace MODCMD
