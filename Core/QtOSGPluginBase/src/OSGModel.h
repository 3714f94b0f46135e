#pragma once
// The scene model (see IOSGModel): builds, tests and adopts the fixed node layout, keeps the
// selections and the undo stack, runs commands, and shows the selected nodes' bounding boxes.

#include "IOSGModel.h"
#include "UndoHistory.h"

#include "OSGChunkMaterial.h"

#include <QObject>

#include <array>
#include <memory>

class PluginFactory;

class OSGModel : public QObject, public IOSGModel, public std::enable_shared_from_this<IOSGModel>
{
    Q_OBJECT

public:
    // The one way to make a model: it must know its shared owner to hand itself to commands.
    static std::shared_ptr<IOSGModel> create(PluginFactory* pluginFactory, EventSystem* eventSystem,
                                             const std::string& name, const boost::uuids::uuid& id);
    ~OSGModel() override;

    bool handleEvent(Event& event) override;
    EventSystem* getEventSystem() override;
    bool sendModelEvent(ModelEvent& event) override;

    OSG::NodeRecPtr getRootNode() override;
    OSG::NodeRecPtr getRenderRootNode() override;
    OSG::NodeRecPtr getSceneNode() override;
    OSG::NodeRecPtr getToolsNode() override;
    OSG::NodeRecPtr getAppearanceNode() override;
    OSG::NodeRecPtr getFileRootNode() override;
    OSG::NodeRecPtr getPluginDataNode() override;
    OSG::NodeRecPtr getBeaconsNode() override;
    OSG::NodeRecPtr getStagesNode() override;

    bool executeCommand(MODCMD::IModelCommand* command) override;
    OSG::NodeRecPtr loadFile(std::string path) override;

    QUndoStack* getUndoStack() override;
    QAction* createUndoAction() override;
    QAction* createRedoAction() override;
    QAction* createClearUndoAction() override;

    SetOfNodes getSelectedNodes() override;
    SetOfChunks getSelectedChunks() override;

    std::string getRootNodeName() override;
    std::string getRenderRootNodeName() override;
    std::string getAppearanceNodeName() override;
    std::string getStagesNodeName() override;
    std::string getFileRootNodeName() override;
    std::string getToolsNodeName() override;
    std::string getSceneNodeName() override;
    std::string getBeaconsNodeName() override;
    std::string getCamerasNodeName() override;
    std::string getPluginDataNodeName() override;

    std::list<INodeReader*> getReaders() override;
    std::list<INodeWriter*> getWriters() override;

    bool resetSceneGraph() override;
    bool resetScene() override;
    void setScene(OSG::NodeRecPtr scene, bool testLayout) override;
    void setSceneGraph(OSG::NodeRecPtr root) override;

    void addSelectedNodes(SetOfNodes nodes) override;
    void removeSelectedNodes(SetOfNodes nodes) override;
    void setSelectedNodes(SetOfNodes nodes) override;
    void clearSelectedNodes() override;
    void setSelectedChunks(SetOfChunks chunks) override;
    void clearSelectedChunks() override;

    void setTravMask(OSG::NodeRecPtr node, OSG::UInt32 mask, bool recursive) override;
    void makePathVisible(OSG::NodeRecPtr node, bool includeNode) override;

    // Layout names used by trees built or tested afterwards; adopted nodes keep their names.
    virtual void setRootNodeName(std::string name);
    virtual void setRenderRootNodeName(std::string name);
    virtual void setAppearanceNodeName(std::string name);
    virtual void setStagesNodeName(std::string name);
    virtual void setFileRootNodeName(std::string name);
    virtual void setToolsNodeName(std::string name);
    virtual void setSceneNodeName(std::string name);
    virtual void setBeaconsNodeName(std::string name);
    virtual void setCamerasNodeName(std::string name);
    virtual void setPluginDataNodeName(std::string name);

    // The memory budget of the undo history in bytes: when the scene data its steps keep for their
    // undo passes it, the oldest steps are given up (see UndoHistory). By default a quarter of the
    // machine's memory, at most 2 GB. A smaller budget gives up steps at once.
    virtual void setUndoMemoryBudget(std::size_t bytes);
    virtual std::size_t getUndoMemoryBudget() const;
    // The history behind the undo stack: what its steps hold and how many it gave up.
    const UndoHistory& getUndoHistory() const { return *m_history; }

    // A new tree of the whole layout (not adopted), or null (logged).
    virtual OSG::NodeRecPtr createDefaultSceneGraph();
    // A new scene part: SCENE (Transform) with BEACONS and CAMERAS; null (logged) on failure.
    virtual OSG::NodeRecPtr createDefaultScene();
    // Wire boxes of the selected nodes' world bounds in "HighlightMaterial", in a group
    // "SELECTED_NODES_BBOXES" under TOOLS; hiding takes that group out again.
    virtual void showBoundingBoxesOfSelectedNodes();
    virtual void hideBoundingBoxesOfSelectedNodes();
    // Whether the tree has the layout (each node found by name among its parent's direct
    // children); with adopt, the found nodes become the model's layout nodes.
    virtual bool checkSceneGraph(OSG::NodeRecPtr root, bool adopt);

protected:
    OSGModel(PluginFactory* pluginFactory, EventSystem* eventSystem, const std::string& name,
             const boost::uuids::uuid& id);

private:
    enum Layout : std::size_t
    {
        Root,
        RenderRoot,
        Appearance,
        Stages,
        FileRoot,
        Tools,
        Scene,
        Beacons,
        Cameras,
        PluginData,
        LayoutCount
    };

    OSG::NodeRecPtr node(Layout which) const { return m_nodes[which]; }
    // Points the beacons and cameras references at the scene's own children.
    void adoptSceneChildren();
    void makeHighlightMaterial();
    QAction* adoptAction(QAction* action);

    std::array<OSG::NodeRecPtr, LayoutCount> m_nodes;
    std::array<std::string, LayoutCount> m_names;
    std::unique_ptr<UndoHistory> m_history;
    QUndoStack* m_undoStack = nullptr; // the history's
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_clearUndoAction = nullptr;
    SetOfNodes m_selectedNodes;
    SetOfChunks m_selectedChunks;
    OSG::ChunkMaterialRecPtr m_highlightMaterial;
    OSG::NodeRecPtr m_boundingBoxGroup;
    PluginFactory* m_pluginFactory;
    EventSystem* m_eventSystem;
};
