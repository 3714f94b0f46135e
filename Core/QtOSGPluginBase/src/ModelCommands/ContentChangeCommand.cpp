/*
 * Routes redo and undo through the same notification, postContentChanged(), and passes on its
 * result.
 */
#include "ContentChangeCommand.h"

namespace MODCMD {

bool ContentChangeCommand::afterRedo()
{
    return postContentChanged();
}

bool ContentChangeCommand::afterUndo()
{
    return postContentChanged();
}

} // namespace MODCMD
