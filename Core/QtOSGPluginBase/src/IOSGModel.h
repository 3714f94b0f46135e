#pragma once
// The scene model as every deliverable uses it: a node tree with a fixed layout of ten named nodes,
// the node and chunk selections, the undo stack through which every change runs as a command, and
// the reader and writer plug-ins. Shared through std::shared_ptr<IOSGModel>.
//
//   ROOT
//   +- STAGES                    (traversal mask 0x7FFFFFFF)
//   +- RENDER_ROOT
//      +- APPEARANCE             (traversal mask 0x7FFFFFFF)
//      |  +- FILE_ROOT
//      |     +- SCENE            (Transform)
//      |     |  +- BEACONS
//      |     |  +- CAMERAS
//      |     +- PLUGIN_DATA
//      +- TOOLS
//
// The model's own operations post no model events; commands do.

#include "EventHandler.h"
#include "IFileIO.h"
#include "ModelEvent.h"
#include "OSGNode.h"
#include "SetOfChunks.h"
#include "SetOfNodes.h"
#include "VyrModel.h"

#include <list>
#include <string>

class EventSystem;
class QAction;
class QUndoStack;

namespace MODCMD {
class IModelCommand;
}

class IOSGModel : public EventHandler, public VyrModel
{
public:
    // Registers the model with the event system under `name` for model events (mask 16).
    IOSGModel(EventSystem* eventSystem, const std::string& name, const boost::uuids::uuid& id);
    ~IOSGModel() override;

    bool handleEvent(Event& event) override = 0;
    virtual EventSystem* getEventSystem() = 0;
    // Stamps the event with the model's identifier and dispatches it; whether it was consumed.
    virtual bool sendModelEvent(ModelEvent& event) = 0;

    // The layout nodes (null only when the tree could not be built).
    virtual OSG::NodeRecPtr getRootNode() = 0;
    virtual OSG::NodeRecPtr getRenderRootNode() = 0;
    virtual OSG::NodeRecPtr getSceneNode() = 0;
    virtual OSG::NodeRecPtr getToolsNode() = 0;
    virtual OSG::NodeRecPtr getAppearanceNode() = 0;
    virtual OSG::NodeRecPtr getFileRootNode() = 0;
    virtual OSG::NodeRecPtr getPluginDataNode() = 0;
    virtual OSG::NodeRecPtr getBeaconsNode() = 0;
    virtual OSG::NodeRecPtr getStagesNode() = 0;

    // Runs a command: an undoable one is pushed on the undo stack (which runs it; the model owns it
    // from then on and may give it up, oldest first, to keep the undo history within its memory
    // budget); one that is not undoable is run once and stays the caller's, after the undo history
    // was cleared unless the command keeps it. Commits the change list. False for a null command
    // (logged) and for one that fails to prepare (it logs why; an undoable one is deleted).
    virtual bool executeCommand(MODCMD::IModelCommand* command) = 0;
    // Reads a file through the first reader plug-in that accepts its suffix and gives a node; the
    // tree is not touched. Null when no reader gives one.
    virtual OSG::NodeRecPtr loadFile(std::string path) = 0;

    virtual QUndoStack* getUndoStack() = 0;
    // The stack's undo and redo actions ("Undo: ", "Redo: "), made once, without a Qt parent.
    virtual QAction* createUndoAction() = 0;
    virtual QAction* createRedoAction() = 0;
    // "Clear Undo-Cue", made once, connected to nothing (the main window connects it).
    virtual QAction* createClearUndoAction() = 0;

    virtual SetOfNodes getSelectedNodes() = 0;
    virtual SetOfChunks getSelectedChunks() = 0;

    virtual std::string getRootNodeName() = 0;
    virtual std::string getRenderRootNodeName() = 0;
    virtual std::string getAppearanceNodeName() = 0;
    virtual std::string getStagesNodeName() = 0;
    virtual std::string getFileRootNodeName() = 0;
    virtual std::string getToolsNodeName() = 0;
    virtual std::string getSceneNodeName() = 0;
    virtual std::string getBeaconsNodeName() = 0;
    virtual std::string getCamerasNodeName() = 0;
    virtual std::string getPluginDataNodeName() = 0;

    // The reader (writer) plug-ins of the plug-in factory, in instance order.
    virtual std::list<INodeReader*> getReaders() = 0;
    virtual std::list<INodeWriter*> getWriters() = 0;

    // Builds and adopts a new default tree.
    virtual bool resetSceneGraph() = 0;
    // Replaces the SCENE part (scene, beacons, cameras) by a new default one.
    virtual bool resetScene() = 0;
    // Puts another node in the scene's place (as the last child of FILE_ROOT); with testLayout a
    // node without the scene's layout is refused and the previous scene put back.
    virtual void setScene(OSG::NodeRecPtr scene, bool testLayout) = 0;
    // Adopts a whole tree when it has the default layout.
    virtual void setSceneGraph(OSG::NodeRecPtr root) = 0;

    virtual void addSelectedNodes(SetOfNodes nodes) = 0;
    virtual void removeSelectedNodes(SetOfNodes nodes) = 0;
    virtual void setSelectedNodes(SetOfNodes nodes) = 0;
    virtual void clearSelectedNodes() = 0;
    virtual void setSelectedChunks(SetOfChunks chunks) = 0;
    virtual void clearSelectedChunks() = 0;

    // Gives the node (and with recursive its whole subtree) the traversal mask.
    virtual void setTravMask(OSG::NodeRecPtr node, OSG::UInt32 mask, bool recursive) = 0;
    // Gives every ancestor of the node (and the node itself with includeNode) the mask 0xFFFFFFFF.
    virtual void makePathVisible(OSG::NodeRecPtr node, bool includeNode) = 0;
};
