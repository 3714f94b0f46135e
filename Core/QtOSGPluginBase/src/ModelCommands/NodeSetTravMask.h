#pragma once
// Gives one node a traversal mask, undoably (a render pipeline's mask, or a mask with one pipeline's
// bit added). Undo sets the mask the node had before the redo. Posts one model event of kind 0 after
// redo and undo. NodeHide and NodeShow are the two fixed masks of the scene tree's menu.

#include "ContentChangeCommand.h"

#include "OSGNode.h"

class IOSGModel;

namespace MODCMD {

class NodeSetTravMask : public ContentChangeCommand
{
public:
    NodeSetTravMask();
    NodeSetTravMask(OSG::NodeRecPtr node, OSG::UInt32 mask);

    bool isUndoable() override;
    // False (logged) without node.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setNode(OSG::NodeRecPtr node);

protected:
    // The class name that log lines carry.
    virtual const char* className() const;
    OSG::NodeRecPtr node() const { return m_node; }

private:
    OSG::NodeRecPtr m_node;
    OSG::UInt32 m_mask = 0;
    OSG::UInt32 m_savedMask = 0;
};

bool executeNodeSetTravMask(IOSGModel* model, OSG::NodeRecPtr node, OSG::UInt32 mask);

} // namespace MODCMD
