#pragma once
// Creates a named node with a core of a chosen scene-graph type ("Group", "Transform", ...) and hangs
// it under a parent as its last child, undoably. The node and its core are made once, when the model
// prepares the command; every later redo hangs the same node back. A command without parent, or
// whose type name names no node core, is refused (logged) and leaves no step in the undo history.

#include "ModelCommand.h"

#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class NodeAddNode : public ModelCommand
{
public:
    NodeAddNode();
    NodeAddNode(std::string name, std::string coreType, OSG::NodeRecPtr parent);

    bool isUndoable() override;
    // Creates the node and its core; false (logged) when that fails or there is no parent.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setNode(OSG::NodeRecPtr node);
    virtual void setParent(OSG::NodeRecPtr parent);
    virtual void setCoreType(std::string coreType);
    virtual void setName(std::string name);

private:
    OSG::NodeRecPtr m_node;
    OSG::NodeRecPtr m_parent;
    std::string m_coreType;
    std::string m_name;
    bool m_created = false;
};

bool executeNodeAddNode(IOSGModel* model, std::string name, std::string coreType, OSG::NodeRecPtr parent);

} // namespace MODCMD
