/*
 * Builds the command without a Qt parent on either base, so no parent deletes it.
 */
#include "ICommand.h"

ICommand::ICommand()
    : QUndoCommand(nullptr)
    , QObject(nullptr)
{}

ICommand::~ICommand() = default;
