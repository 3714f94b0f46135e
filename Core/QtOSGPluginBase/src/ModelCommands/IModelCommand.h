#pragma once
// A command on a scene model: it receives its model from IOSGModel::executeCommand, does its work
// in applyRedoChanges/applyUndoChanges and tells the model's listeners afterwards.

#include "ICommand.h"

#include <cstddef>
#include <memory>

class IOSGModel;

namespace MODCMD {

class IModelCommand : public ICommand
{
public:
    virtual bool setModel(std::shared_ptr<IOSGModel> model) = 0;
    virtual std::shared_ptr<IOSGModel> getModel() = 0;
    virtual void applyRedoChanges() = 0;
    virtual bool afterRedo() = 0;
    virtual void applyUndoChanges() = 0;
    virtual bool afterUndo() = 0;
    // For a command that is not undoable: whether running it leaves the model's undo history as
    // it is (a command that changes nothing in the scene, such as saving it). Other commands that
    // are not undoable clear the history, since its steps may no longer fit the scene.
    virtual bool keepsUndoHistory() = 0;
    // Readies the command once its model is set, before its first run (a load reads its file
    // here). False: the command cannot run; the model drops it without touching the scene or the
    // undo history.
    virtual bool prepare() = 0;
    // The bytes of scene data that the command alone keeps alive for its undo or redo (a part taken
    // out of the scene, former geometry data); 0 for a command that keeps only references to what
    // the scene holds and small values. The model's undo history weighs its steps by it.
    virtual std::size_t heldBytes() const = 0;
};

} // namespace MODCMD
