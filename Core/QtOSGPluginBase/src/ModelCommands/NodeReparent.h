#pragma once
// Moves nodes, in order, under a new parent as its last children, undoably (the scene tree's
// drag-and-drop move). Undo puts every node back under its former parent at its former place. The
// model refuses (logged) a command without new parent, without any node that can be moved, or with a
// node of the model's fixed layout among its nodes. An undo that finds a former parent below its node
// leaves the node where it is (logged) rather than dropping it from the tree.

#include "ModelCommand.h"
#include "NodeTreeChecks.h"

#include "OSGNode.h"

#include <vector>

class IOSGModel;

namespace MODCMD {

class NodeReparent : public ModelCommand
{
public:
    NodeReparent();
    NodeReparent(OSG::NodeRecPtr newParent, std::vector<OSG::NodeRecPtr> nodes);

    bool isUndoable() override;
    bool prepare() override;
    // Nodes without a parent, null nodes and nodes that would become their own descendants are
    // skipped with a warning.
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setNewParent(OSG::NodeRecPtr newParent);
    virtual OSG::NodeRecPtr getNewParent();
    virtual void setNodes(std::vector<OSG::NodeRecPtr> nodes);
    virtual std::vector<OSG::NodeRecPtr> getNodes();

private:
    OSG::NodeRecPtr m_newParent;
    // One per node, rebuilt by every redo.
    std::vector<NodeMove> m_moves;
    std::vector<OSG::NodeRecPtr> m_nodes;
};

// Creates the command and has the model execute it; the result of IOSGModel::executeCommand.
bool executeNodeReparent(IOSGModel* model, OSG::NodeRecPtr newParent, std::vector<OSG::NodeRecPtr> nodes);

} // namespace MODCMD
