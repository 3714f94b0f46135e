#pragma once
// Base of the commands that change the scene's content but not the selection: after every redo and
// undo they post one model event of kind 0 (value 0) and no kind 2, so the tree views rebuild and
// the render view updates its bounding volumes without re-selecting.

#include "ModelCommand.h"

namespace MODCMD {

class ContentChangeCommand : public ModelCommand
{
public:
    // Kind 0 only; false without model or event system.
    bool afterRedo() override;
    bool afterUndo() override;
};

} // namespace MODCMD
