#include "ICommand.h"

ICommand::ICommand()
    : QUndoCommand(nullptr)
    , QObject(nullptr)
{}

ICommand::~ICommand() = default;

std::size_t ICommand::heldBytes() const
{
    return 0;
}
