#pragma once
// An undoable step: a Qt undo command that is also a QObject, and says whether it may be undone.

#include <QObject>
#include <QUndoCommand>

#include <cstddef>

class ICommand : public QUndoCommand, public QObject
{
public:
    ICommand();
    ~ICommand() override;

    // A command that is not undoable is never put on an undo stack.
    virtual bool isUndoable() = 0;
    // The bytes of scene data that the command alone keeps alive for its undo or redo (a part taken
    // out of the scene, former geometry data); 0 for a command that keeps only references to what
    // the scene holds and small values. The model's undo history weighs its steps by it.
    virtual std::size_t heldBytes() const;
};
