#pragma once
// Gives one node the traversal mask 0 (the node and everything below it are drawn by no pipeline), undoably;
// undo sets the mask the node had before. Posts one model event of kind 0 after redo and undo.
// The model refuses (logged) to hide a node of its fixed layout.

#include "NodeSetTravMask.h"

namespace MODCMD {

class NodeHide : public NodeSetTravMask
{
public:
    NodeHide();
    explicit NodeHide(OSG::NodeRecPtr node);

    bool prepare() override;

protected:
    const char* className() const override;
};

bool executeNodeHide(IOSGModel* model, OSG::NodeRecPtr node);

} // namespace MODCMD
