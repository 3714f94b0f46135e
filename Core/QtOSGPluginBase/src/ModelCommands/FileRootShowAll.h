#pragma once
// Shows a whole subtree ("Show all Nodes", on the model's FILE_ROOT): the node and every node below
// it get the traversal mask 0xFFFFFFFF. Undoable: the redo records every node's mask, so undo gives
// each node back its own mask, the bits of single render pipelines included. Posts one model event
// of kind 0 after redo and undo.

#include "ContentChangeCommand.h"

#include "OSGNode.h"

#include <utility>
#include <vector>

class IOSGModel;

namespace MODCMD {

class FileRootShowAll : public ContentChangeCommand
{
public:
    FileRootShowAll();
    explicit FileRootShowAll(OSG::NodeRecPtr node);

    bool isUndoable() override;
    // False (logged) without node.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual void setNode(OSG::NodeRecPtr node);

private:
    void recordMasks(OSG::Node* node);

    OSG::NodeRecPtr m_node;
    // Every node of the subtree with its mask before the last redo, depth first.
    std::vector<std::pair<OSG::NodeRecPtr, OSG::UInt32>> m_savedMasks;
};

bool executeFileRootShowAll(IOSGModel* model, OSG::NodeRecPtr node);

} // namespace MODCMD
