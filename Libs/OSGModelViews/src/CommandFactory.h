#pragma once
// The object behind the scene tree's context menu and the viewer's traversal-mask requests. Each slot
// reads what it needs from the scene model (above all its selection, read anew on every call), asks
// the user through the dialogs where the request needs parameters, and hands model commands to the
// model, so every change lands on the model's undo stack. Refusals and failures go to the log only.
//
// Single-node requests refuse a selection of more than one node and an empty one; multi-node
// requests visit the selected nodes in the selection's own order. Counts for the primitives are
// limited to the ranges below before they are cut to 16 bits.

#include "ICommandFactoryDialogs.h"
#include "IOSGModel.h"
#include "Logger.h"

#include "OSGFieldContainerType.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class IKernel;
class OSGTreeViewWithoutCores;

class CommandFactory : public QObject
{
    Q_OBJECT

public:
    // Segment counts of planes and boxes, sides and rings of cones, cylinders and tori, and the
    // subdivision depth of spheres (10 * 4^depth + 2 vertices) that a request accepts.
    static constexpr int MinSegments = 1;
    static constexpr int MaxSegments = 1024;
    static constexpr int MinSides = 3;
    static constexpr int MaxSides = 1024;
    static constexpr int MaxSphereDepth = 8;

    // The kernel is not owned; the model stays empty until setModel. Requests ask the user through
    // the real dialogs until setDialogs replaces them.
    explicit CommandFactory(IKernel* kernel);
    // Closes the inspectors still open, while the scene graph they show still runs.
    ~CommandFactory() override;

    // Replaces the model every later request goes to; true.
    virtual bool setModel(std::shared_ptr<IOSGModel> model);
    virtual std::shared_ptr<IOSGModel> getModel();

    // The dialogs through which requests ask the user (owned); without any such requests log and do
    // nothing.
    void setDialogs(std::unique_ptr<ICommandFactoryDialogs> dialogs);
    ICommandFactoryDialogs* getDialogs() const { return m_dialogs.get(); }

    // Open and close an undo macro on the model's undo stack.
    void beginMacro(QString text);
    void endMacro();

    // Moves the selected nodes under a new node with a core of the type, itself a new child of SCENE:
    // two undo entries, "Add Child" and "Reparent Node".
    void nodeGroupUnderNewNode(const OSG::FieldContainerType& coreType);

public slots:
    void nodeFlushSceneMaterialGroups();
    void nodeFlushSubtreeMaterialGroups();
    void nodeMoveToOrigin();
    // Opens the tree's in-place editor on the selected node's item, starting from the node's own
    // name; the edit ends in nodeRenameFinished. Triggered by an action of the tree's panel.
    void nodeRename();
    // The same for the item and node an item-bound action of the tree carries.
    void nodeRenameOld();
    // A submitted edit renames the item's node by command; a cancelled one shows the node again.
    bool nodeRenameFinished(QTreeWidgetItem* item, int column, bool isValid);
    bool nodeRenameCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Ends an edit opened by nodeRenameOld as cancelled.
    void nodeRenameItemSelectionChanged();
    // Keeps the mouse buttons held at the press.
    void nodeRenameItemPressed(QTreeWidgetItem* item, int column);
    void nodeLoadSubtree();
    void nodeSaveSubtree();
    void nodeDeleteSubtree();
    void nodeAddLight();
    void nodeShow();
    void nodeShowAll();
    void nodeHide();
    // The mask for each selected node; with addToParents its ancestors gain the bits. One undo macro
    // "nodeSetTravMask" per selected node.
    void nodeSetTravMask(OSG::UInt32 travMask, bool addToParents = false);
    void nodeSetTravMask(OSG::NodeRecPtr node, OSG::UInt32 travMask);
    // The node's mask OR travMask.
    void nodeAddTravMask(OSG::NodeRecPtr node, OSG::UInt32 travMask);
    // The mask for the root and every node below it, breadth first, in one undo macro
    // "subTreeSetTravMask"; of its former mask a node keeps the bits of keptBits.
    void subTreeSetTravMask(OSG::NodeRecPtr root, OSG::UInt32 travMask, OSG::UInt32 keptBits = 0);
    void nodeAdd();
    void nodeGroupUnderGroupNode();
    void nodeGroupUnderComponentTransformNode();
    void nodeGroupUnderTransformNode();
    void editLight();
    void createCamera();
    // Moves the dropped items' nodes, in the items' order, under the node of the item they were
    // dropped on, as one undoable step; false (nothing done) for a drop on empty space, below a
    // dragged node itself, or of a layout node.
    bool nodeDragDrop(QList<QTreeWidgetItem*> selectedItems, QTreeWidgetItem* newParent);
    void nodeSelectedNodesSet(SetOfNodes nodes);
    void geometryOptimize();
    void geometryCreateSimplePlane();
    void geometryCreateSimpleBox();
    void geometryCreateSimpleCone();
    void geometryCreateSimpleCylinder();
    void geometryCreateSimpleTorus();
    void geometryCreateSimpleSphere();
    // One inspector window per selected node with a core, showing the core's fields; it belongs to
    // the window of the panel whose action asked for it and goes when it is closed.
    virtual void showFCInfo();
    // Deletes the inspector window that sent the signal.
    virtual void deleteFCInfo();
    // The one selected node becomes the beacon of the default viewer's camera (not undoable). Without
    // a viewer, render window or camera it logs and does nothing.
    virtual void attachCamera();

private:
    // The scene tree of the panel whose action triggered the current slot; null otherwise.
    OSGTreeViewWithoutCores* senderTree() const;
    // Shows the node's plain name in the item and opens the tree's editor on it.
    void startRename(OSGTreeViewWithoutCores* tree, QTreeWidgetItem* item, OSG::Node* node);

    // The model; null (logged, naming the request) when none is set.
    IOSGModel* model(const char* request) const;
    // The one selected node of a single-node request: null when none or several are selected (each
    // logged: the request's own refusal text at `refusalLevel`, "No selection." at `noneLevel`).
    OSG::NodeRecPtr singleSelectedNode(IOSGModel& model, const char* refusal,
                                       Logger::Level refusalLevel = Logger::LevelInfo,
                                       Logger::Level noneLevel = Logger::LevelInfo) const;
    // The dialogs; null (logged, naming the request) when none are set.
    ICommandFactoryDialogs* dialogs(const char* request) const;
    // For a primitive request: the model, the one selected node (the new primitive's parent) and
    // what the user entered in the dialog `ask` opens; nothing when any of them is missing.
    template <class Values>
    std::optional<Values> askPrimitive(const char* request, std::optional<Values> (ICommandFactoryDialogs::*ask)(),
                                       IOSGModel*& target, OSG::NodeRecPtr& parent) const;

    IKernel* m_kernel;
    std::shared_ptr<IOSGModel> m_model;
    std::unique_ptr<ICommandFactoryDialogs> m_dialogs;
    Qt::MouseButtons m_pressedButtons = Qt::NoButton;
    // The tree whose edit nodeRenameOld opened, while it runs.
    QPointer<OSGTreeViewWithoutCores> m_oldRenameTree;
    std::vector<QPointer<QDialog>> m_inspectors;
};
