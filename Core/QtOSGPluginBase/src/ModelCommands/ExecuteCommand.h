#pragma once
// The common body of the MODCMD::execute<Command> functions: create the command from the arguments
// and hand it to the model, which owns an undoable command from then on.

#include "IOSGModel.h"
#include "Logger.h"

#include <memory>
#include <utility>

namespace MODCMD {

// The result of IOSGModel::executeCommand; false (logged, nothing created) without a model.
template <class Command, class... Args>
bool executeNew(IOSGModel* model, const char* function, Args&&... args)
{
    if (!model) {
        VLOG_ERROR << "MODCMD::" << function << ": Invalid model.";
        return false;
    }
    auto command = std::make_unique<Command>(std::forward<Args>(args)...);
    if (!command->isUndoable()) {
        // The caller keeps a command that is not undoable: it lives for this one run.
        return model->executeCommand(command.get());
    }
    return model->executeCommand(command.release());
}

} // namespace MODCMD
