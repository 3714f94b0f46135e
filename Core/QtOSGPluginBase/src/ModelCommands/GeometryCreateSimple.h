#pragma once
// The family of commands that make a primitive with one of the scene graph's makers and hang it
// under a parent as its last child, undoably. The maker runs once, when the model prepares the
// command; later redos hang the same node back, undo takes it out. The new geometry has no material.
// A command without parent, or whose parameters the maker refuses, is refused (logged) and leaves
// no step in the undo history. Posts one model event of kind 0 after redo and undo.

#include "ContentChangeCommand.h"

#include "OSGNode.h"

namespace MODCMD {

class GeometryCreateSimple : public ContentChangeCommand
{
public:
    ~GeometryCreateSimple() override;

    bool isUndoable() override;
    // Makes the primitive; false (logged) without parent or when the maker gives nothing.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setParent(OSG::NodeRecPtr parent);

    // The node the maker gave (null before the first run).
    OSG::NodeRecPtr getCreatedNode() const { return m_createdNode; }

protected:
    // The shape's maker with the command's parameters; null when they are refused.
    virtual OSG::NodeTransitPtr makeNode() const = 0;
    // The class name that log lines carry.
    virtual const char* className() const = 0;
    // A list setter that got fewer values than the shape reads marks the command unusable.
    void setParametersValid(bool valid) { m_parametersValid = valid; }

private:
    OSG::NodeRecPtr m_parent;
    OSG::NodeRecPtr m_createdNode;
    bool m_created = false;
    bool m_parametersValid = true;
};

} // namespace MODCMD
