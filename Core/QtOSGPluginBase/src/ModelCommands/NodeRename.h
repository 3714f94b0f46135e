#pragma once
// Renames a node, undoably. Undo gives the node back its former name, or no name when it had none.
// The model refuses (logged) a command without node and one on a node of the model's fixed layout,
// which the model finds by name.

#include "ModelCommand.h"

#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class NodeRename : public ModelCommand
{
public:
    NodeRename();
    NodeRename(OSG::NodeRecPtr node, std::string name);

    bool isUndoable() override;
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    // True when the node is not empty.
    virtual bool setNode(OSG::NodeRecPtr node);
    virtual bool setName(std::string name);
    // The new name.
    virtual std::string getName();

private:
    OSG::NodeRecPtr m_node;
    std::string m_newName;
    // The node's name before the last redo, and whether it had one at all.
    std::string m_oldName;
    bool m_hadName = false;
};

bool executeNodeRename(IOSGModel* model, OSG::NodeRecPtr node, std::string name);

} // namespace MODCMD
