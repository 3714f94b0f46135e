#pragma once
// Hangs a node under a parent as its last child, undoably. A child that had a parent is put back
// there, at its former place, on undo. Posts one model event of kind 0 after redo and undo. The
// model refuses (logged) a command without parent or child, one that would hang a node below
// itself, and one that would move a node of the model's fixed layout, so it leaves no empty step in
// the undo history. An undo that finds the former parent below the child leaves the child where it
// is (logged) rather than dropping it from the tree.

#include "ContentChangeCommand.h"
#include "NodeTreeChecks.h"

#include "OSGNode.h"

class IOSGModel;

namespace MODCMD {

class NodeAddChild : public ContentChangeCommand
{
public:
    NodeAddChild();
    NodeAddChild(OSG::NodeRecPtr parent, OSG::NodeRecPtr child);

    bool isUndoable() override;
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setParent(OSG::NodeRecPtr parent);
    virtual void setChild(OSG::NodeRecPtr child);

private:
    OSG::NodeRecPtr m_child;
    OSG::NodeRecPtr m_parent;
    NodeMove m_move;
};

// Creates the command and has the model execute it; the result of IOSGModel::executeCommand.
bool executeNodeAddChild(IOSGModel* model, OSG::Node* parent, OSG::NodeRecPtr child);

} // namespace MODCMD
