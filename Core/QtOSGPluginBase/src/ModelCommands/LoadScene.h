#pragma once
// Loads a scene file into the model, undoably. The first reader plug-in whose filter names the
// file's suffix reads it; a plain scene is hung under SCENE, while a file saved from a scene model
// (its root named "FILE_ROOT") is merged part by part: the children of its BEACONS under the
// model's BEACONS, the other children of its SCENE (its CAMERAS aside) under SCENE, and the
// children of its PLUGIN_DATA in place of the model's plug-in data. With replace, the model's scene
// is reset first. Posts a model event of kind 6 before the base's kinds 0 and 2.
//
// The file is read once, when the model prepares the command: later redos put the same nodes back,
// so commands that follow on the undo stack keep finding their nodes. Undo takes out what the load
// placed and brings back what it replaced (the previous scene, the former plug-in data). A load
// that finds no reader or reads nothing is logged and dropped by the model: the scene and the undo
// history stay as they are, and no event is posted. A replacing load puts the fresh scene in the old
// one's place among FILE_ROOT's children; its undo gives back FILE_ROOT's child order and the
// selection as they were.

#include "ModelCommand.h"

#include "OSGNode.h"
#include "SetOfNodes.h"

#include <string>
#include <vector>

namespace MODCMD {

class LoadScene : public ModelCommand
{
public:
    LoadScene(std::string path, bool replace);

    bool isUndoable() override;
    // Reads the file; false (logged) when no reader takes it or it gives no node.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // The parts it keeps out of the scene: after a redo the replaced scene or plug-in data, after an
    // undo what the load placed.
    std::vector<const OSG::FieldContainer*> heldParts() const override;

    // Appends the nodes, in order, to the parent's children.
    virtual void addChildren(std::vector<OSG::NodeRecPtr> nodes, OSG::NodeRecPtr parent);
    // Removes the nodes from the parent's children.
    virtual void removeChildren(std::vector<OSG::NodeRecPtr> nodes, OSG::NodeRecPtr parent);
    // The node's children in order.
    virtual std::vector<OSG::NodeRecPtr> getChildren(OSG::NodeRecPtr node);

private:
    // Reads the file through the first matching reader; null (logged) when that fails.
    OSG::NodeRecPtr readFile(IOSGModel& model);
    // Puts a fresh scene (the same one on every redo) in place of the model's scene.
    bool replaceScene(IOSGModel& model);
    void place(IOSGModel& model);
    void collectMergeLists();
    void postSceneLoaded();

    std::string m_path;
    bool m_replace;
    OSG::NodeRecPtr m_loadedNode;
    bool m_merged = false;
    bool m_collect = true;
    std::vector<OSG::NodeRecPtr> m_sceneNodes;
    std::vector<OSG::NodeRecPtr> m_beaconNodes;
    std::vector<OSG::NodeRecPtr> m_pluginDataNodes;
    // The plug-in data a merge took out of the model (rebuilt by every redo).
    std::vector<OSG::NodeRecPtr> m_replacedPluginDataNodes;
    // For replace: the scene the load replaced, FILE_ROOT's children and the selection before it,
    // and the fresh scene.
    OSG::NodeRecPtr m_replacedScene;
    std::vector<OSG::NodeRecPtr> m_fileRootChildren;
    SetOfNodes m_replacedSelection;
    OSG::NodeRecPtr m_freshScene;
};

} // namespace MODCMD
