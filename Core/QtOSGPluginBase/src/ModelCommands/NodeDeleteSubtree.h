#pragma once
// Takes a node with everything below it out of its parent, undoably. The command keeps the subtree
// alive while it is on the undo stack; undo puts the same node back at its former place among its
// siblings. The model refuses (logged) a command without node, one whose node is not a child of the
// given parent, and one on a node of the model's fixed layout.

#include "ModelCommand.h"

#include "OSGNode.h"

class IOSGModel;

namespace MODCMD {

class NodeDeleteSubtree : public ModelCommand
{
public:
    NodeDeleteSubtree();
    NodeDeleteSubtree(OSG::NodeRecPtr parent, OSG::NodeRecPtr node);

    bool isUndoable() override;
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // The deleted subtree while it is out of the scene.
    std::vector<const OSG::FieldContainer*> heldParts() const override;

    virtual void setNode(OSG::NodeRecPtr node);
    virtual OSG::NodeRecPtr getNode();
    virtual void setParent(OSG::NodeRecPtr parent);
    virtual OSG::NodeRecPtr getParent();

private:
    OSG::NodeRecPtr m_node;
    OSG::NodeRecPtr m_parent;
    // The node's place among the parent's children before the last redo (-1: it was not there).
    OSG::Int32 m_index = -1;
};

bool executeNodeDeleteSubtree(IOSGModel* model, OSG::NodeRecPtr parent, OSG::NodeRecPtr node);

} // namespace MODCMD
