#pragma once
// Reads a scene file through the scene-file handler and hangs what it holds under a node, as the
// node's last child, undoably. The file is read once, when the model prepares the command: every
// later redo hangs the same loaded root back, so commands further up the undo stack that work on
// nodes of the loaded subtree find them again. A command without node or file name, or whose file
// cannot be read, is refused (logged) and leaves no step in the undo history.

#include "ModelCommand.h"

#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class NodeLoadSubtree : public ModelCommand
{
public:
    NodeLoadSubtree();
    NodeLoadSubtree(OSG::NodeRecPtr node, std::string fileName);

    bool isUndoable() override;
    // Reads the file; false (logged) when there is nothing to read or it gives no node.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // The loaded subtree while an undo keeps it out of the scene.
    std::vector<const OSG::FieldContainer*> heldParts() const override;

    // True when the node is not empty.
    virtual bool setNode(OSG::NodeRecPtr node);
    virtual OSG::NodeRecPtr getNode();
    virtual bool setFilename(std::string fileName);
    virtual std::string getFilename();

private:
    OSG::NodeRecPtr m_node;
    std::string m_fileName;
    OSG::NodeRecPtr m_loadedRoot;
};

bool executeNodeLoadSubtree(IOSGModel* model, OSG::NodeRecPtr node, std::string fileName);

} // namespace MODCMD
