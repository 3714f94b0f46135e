#pragma once
// Gives one node the traversal mask 0xFFFFFFFF (every pipeline draws it), undoably;
// undo sets the mask the node had before. Posts one model event of kind 0 after redo and undo.

#include "NodeSetTravMask.h"

namespace MODCMD {

class NodeShow : public NodeSetTravMask
{
public:
    NodeShow();
    explicit NodeShow(OSG::NodeRecPtr node);

protected:
    const char* className() const override;
};

bool executeNodeShow(IOSGModel* model, OSG::NodeRecPtr node);

} // namespace MODCMD
