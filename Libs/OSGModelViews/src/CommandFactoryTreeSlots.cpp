// The command factory's requests that work on the scene tree widget itself (in-place rename and
// drag and drop), the field-container inspectors and the default camera's beacon.

#include "CommandFactory.h"

#include "FCInfoWidget.h"
#include "IKernel.h"
#include "IOSGRenderWindow.h"
#include "IOSGViewer.h"
#include "NodeRename.h"
#include "NodeReparent.h"
#include "NodeTreeChecks.h"
#include "OSGName.h"
#include "OSGTreeViewWithoutCores.h"
#include "OSGUNodeHelpers.h"
#include "PluginFactory.h"
#include "TreeViewMainWidget.h"
#include "Uuid.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// The viewer plug-in's class, whose default instance owns the default camera.
const boost::uuids::uuid& viewerClassId()
{
    // Parsed once on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const boost::uuids::uuid id = Util::uuidFromString("223fb851-8523-11b1-560f-61c2463f6d29", false);
    return id;
}

// The node's own name, "NoName" when it has none: what the rename editor starts from.
QString plainName(OSG::Node* node)
{
    const std::string name = OSGU::getNodeName(node);
    return QString::fromStdString(name.empty() ? "NoName" : name);
}

} // namespace

// Finds the tree whose panel owns the triggering action. It relies on sender(), so it gives null
// unless it runs inside a slot called by a signal, and also when the action's parent is not a
// TreeViewMainWidget.
OSGTreeViewWithoutCores* CommandFactory::senderTree() const
{
    auto* action = qobject_cast<QAction*>(sender());
    auto* panel = action ? qobject_cast<TreeViewMainWidget*>(action->parent()) : nullptr;
    return panel ? panel->getTreeView() : nullptr;
}

void CommandFactory::nodeRename()
{
    IOSGModel* target = m_model.get();
    if (!target)
        return;
    // The node comes from the model's selection and the item below from the tree's, so the two
    // must agree. The node only supplies the starting text; nodeRenameFinished renames the node
    // held by the item.
    OSG::NodeRecPtr node = singleSelectedNode(*target, "You can only rename one Node at once");
    OSGTreeViewWithoutCores* tree = node ? senderTree() : nullptr;
    if (!tree)
        return;
    const QList<QTreeWidgetItem*> items = tree->selectedItems();
    if (items.isEmpty())
        return;
    startRename(tree, items.front(), node);
}

// Opens the in-place editor on an item; the outcome arrives later in nodeRenameFinished. The
// item's text is first replaced by the bare node name, because the editor works on what the item
// shows.
void CommandFactory::startRename(OSGTreeViewWithoutCores* tree, QTreeWidgetItem* item, OSG::Node* node)
{
    item->setText(0, plainName(node));
    // Connected before the editor opens so that no result is missed. The unique connection keeps a
    // second rename, begun while one is still pending, from making nodeRenameFinished run twice
    // for one edit.
    connect(tree, &OSGTreeViewWithoutCores::editItemTextFinished, this, &CommandFactory::nodeRenameFinished,
            Qt::UniqueConnection);
    // No editor opened, so no result will follow: the connection is taken back and the item gets
    // its usual text again.
    if (!tree->editItemText(item, 0)) {
        disconnect(tree, &OSGTreeViewWithoutCores::editItemTextFinished, this, &CommandFactory::nodeRenameFinished);
        tree->updateItemText(item);
    }
}

void CommandFactory::nodeRenameOld()
{
    auto* action = dynamic_cast<OSGTreeItemAction*>(sender());
    auto* tree = action ? qobject_cast<OSGTreeViewWithoutCores*>(action->parent()) : nullptr;
    if (!tree || !m_model)
        return;
    const OSGTreeItemSelection& data = action->getSelectionData();
    if (!data.item || !data.node)
        return;
    // Remembered so that nodeRenameItemSelectionChanged can close this editor; nodeRename does not
    // set it, so a selection change leaves its editors alone.
    m_oldRenameTree = tree;
    startRename(tree, data.item, data.node);
}

// Ends an edit begun by startRename. For example, if "Wheel" is edited to "Rim" and isValid is
// false, the item's text is restored, the model stays untouched and the result is true; if isValid
// is true, "Rim" goes to executeNodeRename. False means that the tree, the item's node or the
// model could not be found.
bool CommandFactory::nodeRenameFinished(QTreeWidgetItem* item, int column, bool isValid)
{
    auto* tree = item ? dynamic_cast<OSGTreeViewWithoutCores*>(item->treeWidget()) : nullptr;
    if (!tree)
        return false;
    const std::string name = item->text(column).toStdString();
    // Undoes the connection from startRename, so each edit is handled once and the next rename
    // connects afresh.
    disconnect(tree, &OSGTreeViewWithoutCores::editItemTextFinished, this, &CommandFactory::nodeRenameFinished);
    m_oldRenameTree = nullptr;
    if (!isValid) {
        tree->updateItemText(item);
        return true;
    }
    auto* osgItem = dynamic_cast<OSGTreeViewItem*>(item);
    if (!osgItem)
        return false;
    IOSGModel* target = model("nodeRenameFinished");
    if (!target || !osgItem->getNode()) {
        tree->updateItemText(item);
        return false;
    }
    // The item shows the typed text until the rename's model event; a refused rename (a node of the
    // model's layout) sends none, so the item shows the node's name again at once.
    if (!MODCMD::executeNodeRename(target, osgItem->getNode(), name))
        tree->updateItemText(item);
    return true;
}

bool CommandFactory::nodeRenameCurrentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
    return true;
}

void CommandFactory::nodeRenameItemSelectionChanged()
{
    // Reverting drops the typed text instead of committing it when the user selects something else
    // in mid-edit.
    if (OSGTreeViewWithoutCores* tree = m_oldRenameTree)
        tree->editItemTextCloseEditor(nullptr, QAbstractItemDelegate::RevertModelCache);
}

void CommandFactory::nodeRenameItemPressed(QTreeWidgetItem*, int)
{
    m_pressedButtons = QApplication::mouseButtons();
}

// Moves the dragged nodes below the drop target, all or none: every node is checked before the
// first one moves. If A and B are dropped on a node below B, A passes, B is refused and neither
// moves.
bool CommandFactory::nodeDragDrop(QList<QTreeWidgetItem*> selectedItems, QTreeWidgetItem* newParent)
{
    auto* parentItem = dynamic_cast<OSGTreeViewItem*>(newParent);
    if (!parentItem) {
        VLOG_WARN << "CommandFactory::nodeDragDrop: Creating newParentItem failed!";
        return false;
    }
    OSG::NodeRecPtr parent = parentItem->getNode();
    IOSGModel* target = parent ? model("nodeDragDrop") : nullptr;
    if (!target)
        return false;
    // Counted pointers keep the nodes alive while they are taken from one parent and given to
    // another.
    std::vector<OSG::NodeRecPtr> nodes;
    for (QTreeWidgetItem* item : selectedItems) {
        auto* osgItem = dynamic_cast<OSGTreeViewItem*>(item);
        OSG::NodeRecPtr node = osgItem ? osgItem->getNode() : nullptr;
        if (!node)
            return false;
        // Below itself the node would leave the scene in a cycle; the layout stays where it is.
        if (MODCMD::isSelfOrAncestor(node, parent)) {
            VLOG_INFO << "CommandFactory::nodeDragDrop: A node cannot be moved below itself.";
            return false;
        }
        if (MODCMD::refuseLayoutNode(target, node, "CommandFactory::nodeDragDrop", "moved"))
            return false;
        nodes.push_back(node);
    }
    if (nodes.empty())
        return false;
    MODCMD::executeNodeReparent(target, parent, nodes);
    return true;
}

void CommandFactory::showFCInfo()
{
    if (!m_model)
        return;
    // Inspectors belong to the window the request came from, so they close with it; the factory
    // also closes those still open when it goes, before the scene graph may shut down.
    OSGTreeViewWithoutCores* tree = senderTree();
    QWidget* owner = tree ? tree->window() : nullptr;
    for (const OSG::NodeRecPtr& node : m_model->getSelectedNodes()) {
        if (!node || !node->getCore())
            continue;
        auto* dialog = new QDialog(owner);
        auto* inspector = new FCInfoWidget(dialog);
        inspector->setFieldContainer(node->getCore());
        auto* layout = new QHBoxLayout(dialog);
        layout->addWidget(inspector);
        const std::string name = OSGU::getNodeName(node);
        dialog->setWindowTitle("[" + inspector->getTypeName() + "] "
                               + QString::fromStdString(name.empty() ? "NoName" : name));
        // Escape and the window's close button both end in rejected, so either way of closing
        // leads to deleteFCInfo.
        connect(dialog, &QDialog::rejected, this, &CommandFactory::deleteFCInfo);
        // Null entries are swept out whenever an inspector is added, so they do not pile up in the
        // list.
        m_inspectors.erase(std::remove(m_inspectors.begin(), m_inspectors.end(), nullptr), m_inspectors.end());
        m_inspectors.push_back(dialog);
        // Show does not block, so the loop goes on and several selected nodes get their inspectors
        // side by side.
        dialog->show();
    }
}

void CommandFactory::deleteFCInfo()
{
    if (QObject* inspector = sender())
        inspector->deleteLater();
}

// Makes the single selected node the beacon of the default viewer's camera. An empty or multiple
// selection is ignored silently, while a missing viewer, window or camera is logged.
void CommandFactory::attachCamera()
{
    if (!m_model)
        return;
    const SetOfNodes selection = m_model->getSelectedNodes();
    if (selection.size() != 1 || !*selection.begin())
        return;
    PluginFactory* plugins = m_kernel ? m_kernel->getPluginFactory() : nullptr;
    // A missing kernel, a missing plug-in factory and an instance of another type all end as null
    // here and share one warning.
    auto* viewer = plugins ? dynamic_cast<IOSGViewer*>(plugins->getDefaultInstance(viewerClassId())) : nullptr;
    if (!viewer) {
        VLOG_WARN << "CommandFactory::attachCamera: No viewer whose camera could be attached.";
        return;
    }
    IOSGRenderWindow* window = viewer->getRenderWindow();
    OSG::CameraRecPtr camera = window ? window->getCamera() : nullptr;
    if (!camera) {
        VLOG_WARN << "CommandFactory::attachCamera: The viewer has no " << (window ? "camera." : "render window.");
        return;
    }
    // An OpenSG camera takes its position and orientation from its beacon, so the view follows
    // this node from now on.
    camera->setBeacon(*selection.begin());
}
