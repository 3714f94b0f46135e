#pragma once
// Moves a node so that the centre of its world bounding box comes to lie at the world origin,
// undoably. A node whose core is a transform has that transform's translation shifted; any other
// node first gets a new node with a component transform put between it and its parent (as the
// parent's last child), and that transform is shifted. The shift is the world centre mapped through
// the inverse of the parent's world matrix, so rotated or scaled ancestors move the box to the
// origin too. The inserted node is made once: later redos put the same node back. Undo gives the
// transform its former value exactly and puts the node back at its former place.
//
// The model refuses (logged) a command without node or core, on a subtree without bounds, on a
// node that would need a transform above it but has no parent, and on a node of the model's fixed
// layout that would have to move.

#include "ModelCommand.h"

#include "OSGMatrix.h"
#include "OSGNode.h"
#include "OSGVector.h"

class IOSGModel;

namespace MODCMD {

class NodeMoveToOrigin : public ModelCommand
{
public:
    NodeMoveToOrigin();
    explicit NodeMoveToOrigin(OSG::NodeRecPtr node);

    bool isUndoable() override;
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

private:
    // Whether the node and its core exist (logs the missing one at ERROR).
    bool hasNodeAndCore() const;
    bool needsTransformAbove() const;
    // The shift that brings the world box centre to the origin, in the frame of the node's parent.
    OSG::Vec3f shiftToOrigin() const;
    void insertTransformAbove();

    OSG::NodeRecPtr m_node;
    // Set when the last redo put a transform node above the node: the node's parent then, and the
    // node's place among its children.
    OSG::NodeRecPtr m_oldParent;
    OSG::Int32 m_oldIndex = -1;
    OSG::NodeRecPtr m_inserted;
    // The shift of the last redo, and the transform's value before it.
    OSG::Vec3f m_centre;
    OSG::Vec3f m_savedTranslation;
    OSG::Matrix m_savedMatrix;
};

bool executeNodeMoveToOrigin(IOSGModel* model, OSG::NodeRecPtr node);

} // namespace MODCMD
