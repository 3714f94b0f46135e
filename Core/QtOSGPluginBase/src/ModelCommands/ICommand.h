#pragma once
// An undoable step: a Qt undo command that is also a QObject, and says whether it may be undone.

#include <QObject>
#include <QUndoCommand>

class ICommand : public QUndoCommand, public QObject
{
public:
    ICommand();
    ~ICommand() override;

    // A command that is not undoable is never put on an undo stack.
    virtual bool isUndoable() = 0;
};
