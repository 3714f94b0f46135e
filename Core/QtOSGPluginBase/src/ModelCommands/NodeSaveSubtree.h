#pragma once
// Writes the subtree under a node into a file through the first writer plug-in whose filter names
// the file's suffix. It changes nothing in the scene: it is not undoable and runs outside the undo
// stack without clearing the undo history. A missing writer is logged as a warning, a writer's
// failure as an error; wasSaved() tells the caller, who keeps the command.

#include "ModelCommand.h"

#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class NodeSaveSubtree : public ModelCommand
{
public:
    NodeSaveSubtree(OSG::NodeRecPtr node, std::string path);

    // False (logged) without node.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    bool keepsUndoHistory() override;

    // Whether the last run wrote the file.
    bool wasSaved() const { return m_saved; }

private:
    std::string m_path;
    OSG::NodeRecPtr m_node;
    bool m_saved = false;
};

// Unlike the other execute functions, false also when nothing was written.
bool executeNodeSaveSubtree(IOSGModel* model, OSG::NodeRecPtr node, std::string path);

} // namespace MODCMD
