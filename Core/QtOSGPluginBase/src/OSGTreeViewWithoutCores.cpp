/*
 * Shows the node hierarchy of a scene model in a QTreeWidget and reports clicks, renames and drops
 * back to other code. Content events, filter changes and showing the widget lead to
 * refreshTreeView, while OnUpdateModel throws all items away and builds again from startNode
 * through buildTree. With a filter set, building goes through buildFilteredSubtree, which enters
 * matching and non-matching nodes alike in the index m_items. That index may serve an incremental
 * refresh while m_indexValid holds, so code here that adds or clears rows sets m_ownChange first.
 * An open rename and a remembered click both hold raw item pointers and must be dropped before the
 * items go.
 */
#include "OSGTreeViewWithoutCores.h"

#include "IKernel.h"
#include "IOSGModel.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "OSGFieldContainerFactory.h"
#include "OSGName.h"
#include "OSGUNodeHelpers.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTreeWidgetItemIterator>

// The icons live in this static library's resources; registering them is up to the library's user.
static void initSceneTreeIcons()
{
    // The macro declares an external function, so it has to be expanded outside any namespace;
    // moved into the anonymous namespace below, it would no longer link.
    Q_INIT_RESOURCE(SceneTreeIcons);
}

namespace {

// The text of the core's type as the items show it.
std::string coreTypeText(OSG::Node* node)
{
    OSG::NodeCore* core = node->getCore();
    // The error texts are returned like type names: such a node shows as "[Error: Invalid core.]
    // name" and gets the fallback icon from iconForType.
    if (!core)
        return "Error: Invalid core.";
    const std::string& name = core->getType().getName();
    return name.empty() ? "Error: Invalid type name." : name;
}

// The file a node was loaded from, kept by the stage library's file-name attachment. Found by the
// type's name, so the tree works whether or not that library is loaded.
std::string fileNameOf(OSG::Node* node)
{
    // Only a successful lookup is remembered. While the type is unknown, each call searches again,
    // so a library loaded later is still noticed.
    static const OSG::FieldContainerType* type = nullptr;
    if (!type)
        type = OSG::FieldContainerFactory::the()->findType("FilenameAttachment");
    if (!type)
        return {};
    OSG::Attachment* attachment = node->findAttachment(*type, 0);
    if (!attachment)
        return {};
    const OSG::GetFieldHandlePtr field = attachment->getField("filename");
    // A null handle or one of another field type makes the cast null, which gives an empty file
    // name, the same as a node without the attachment.
    auto* text = dynamic_cast<const OSG::GetSFieldHandle<OSG::SFString>*>(field.get());
    return text && text->isValid() ? (*text)->getValue() : std::string();
}

} // namespace

// A null kernel is provided for: the event handler then gets a null event system, and the lookup
// of the default model is skipped.
OSGTreeViewWithoutCores::OSGTreeViewWithoutCores(IKernel* kernel, QWidget* parent, std::shared_ptr<IOSGModel> model)
    : QTreeWidget(parent)
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, "OSGTreeViewWithoutCores", EventType::Model)
    , m_kernel(kernel)
{
    setItemDelegate(&m_delegate);
    // onItemClicked uses the running timer to tell a fast second click from a slow one, so the
    // interval is the platform's own double-click time.
    m_clickTimer.setInterval(QApplication::doubleClickInterval());
    m_clickTimer.setSingleShot(true);
    setHeaderLabel(tr("Scene Graph"));
    // qOverload picks one of the two onItemClicked slots; the bare name would be ambiguous here.
    connect(this, &QTreeWidget::itemClicked, this,
            qOverload<QTreeWidgetItem*, int>(&OSGTreeViewWithoutCores::onItemClicked));
    connect(this, &QTreeWidget::itemPressed, this, &OSGTreeViewWithoutCores::onItemPressed);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &OSGTreeViewWithoutCores::onItemSelectionChanged);

    // Must precede the loop below, because the icon paths exist only once the resources are
    // registered.
    initSceneTreeIcons();
    const std::pair<IconKind, const char*> icons[] = {
        {IconKind::Transform, "TransformNode.svg"}, {IconKind::Geometry, "GeoNode.svg"},
        {IconKind::Group, "GroupNode.svg"},         {IconKind::Node, "Node.svg"},
        {IconKind::Fallback, "UnknownNode.svg"},    {IconKind::Expanded, "Minus.svg"},
        {IconKind::Collapsed, "Plus.svg"}};
    // The list covers each IconKind. The lookups use m_icons.at(), which throws for a kind that
    // has no entry, so a new kind needs a line here as well.
    for (const auto& [kind, file] : icons) {
        QIcon icon;
        icon.addFile(QStringLiteral(":/ScenescopeBaseMedia/") + file);
        m_icons[kind] = icon;
    }
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every row is one line of text beside an icon; telling the view spares it measuring each row.
    setUniformRowHeights(true);
    // Rows that others add or remove leave the index of items behind: the next refresh rebuilds.
    QAbstractItemModel* items = QTreeWidget::model();
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, &OSGTreeViewWithoutCores::forgetIndex);
    connect(items, &QAbstractItemModel::rowsInserted, this, &OSGTreeViewWithoutCores::forgetIndex);
    connect(items, &QAbstractItemModel::modelAboutToBeReset, this, &OSGTreeViewWithoutCores::forgetIndex);

    // A registered model of another kind casts to null, and setModel then gets null just as if
    // none were registered.
    if (!model && kernel && kernel->getModelRegistry())
        model = std::dynamic_pointer_cast<IOSGModel>(
            kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    // Comes last because it fills the tree, which needs the icons, delegate and connections above.
    // Within the constructor this call runs this class's setModel, even when a derived class
    // overrides it.
    setModel(std::move(model));
}

// An edit still open is closed directly and not through finishEdit, which would emit
// editItemTextFinished from a widget that is being destroyed.
OSGTreeViewWithoutCores::~OSGTreeViewWithoutCores()
{
    // The delegate is a member: the view must stop using it before it goes.
    if (m_editing)
        closePersistentEditor(m_editItem, 0);
    setItemDelegate(nullptr);
    // The item model outlives the members: its last signals must not reach the index of items.
    QTreeWidget::model()->disconnect(this);
}

void OSGTreeViewWithoutCores::setModel(std::shared_ptr<IOSGModel> model)
{
    m_model = std::move(model);
    // The items must belong to the new model before its selection can be marked on them.
    refreshTreeView();
    updateSelectionFromModel();
}

std::shared_ptr<IOSGModel> OSGTreeViewWithoutCores::getModel()
{
    return m_model;
}

bool OSGTreeViewWithoutCores::handleEvent(Event& event)
{
    if (event.type != EventType::Model)
        return false;
    // The cast itself checks nothing; it relies on the test of the event type above.
    const auto& modelEvent = static_cast<const ModelEvent&>(event);
    if (modelEvent.kind == ModelEvent::ContentChanged)
        refreshTreeView(); // ends with the selection from the model
    else if (modelEvent.kind == ModelEvent::SelectionChanged)
        updateSelectionFromModel();
    // The result is false on every path, so it does not tell the caller whether the event was
    // acted on.
    return false;
}

void OSGTreeViewWithoutCores::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    refreshTreeView();
    m_expandSelected = true;
    updateSelectionFromModel();
}

// ---- building

std::string OSGTreeViewWithoutCores::itemText(OSG::Node* node) const
{
    const OSG::Char8* name = OSG::getName(node);
    const std::string file = fileNameOf(node);
    // The fallback name brings its own leading space, so an unnamed Group loaded from a.osb reads
    // "[Group]  NoName (a.osb)" with two spaces.
    std::string text = "[" + coreTypeText(node) + "] " + (name ? std::string(name) : std::string(" NoName"));
    if (!file.empty())
        text += " (" + file + ")";
    return text;
}

const QIcon& OSGTreeViewWithoutCores::iconForType(const std::string& typeName) const
{
    // The names are compared exactly: a core type derived from Group, such as MaterialGroup, gets
    // the fallback icon.
    IconKind kind = IconKind::Fallback;
    if (typeName == "Node")
        kind = IconKind::Node;
    else if (typeName == "Geometry")
        kind = IconKind::Geometry;
    else if (typeName == "Group")
        kind = IconKind::Group;
    else if (typeName == "Transform")
        kind = IconKind::Transform;
    return m_icons.at(kind);
}

OSGTreeViewItem* OSGTreeViewWithoutCores::createItem(QTreeWidgetItem* parent, const std::string& name,
                                                     const std::string& typeName, const std::string& fileName)
{
    auto* item = parent ? new OSGTreeViewItem(parent) : new OSGTreeViewItem();
    // Has to give the same string as itemText. applyNodeLook compares the two, and any difference
    // would make it set the text and icon of unchanged items again.
    std::string text = "[" + typeName + "] " + name;
    if (!fileName.empty())
        text += " (" + fileName + ")";
    item->setText(0, QString::fromStdString(text));
    item->setIcon(0, iconForType(typeName));
    return item;
}

// The new item does not yet know its node; the caller has to call setNode, as buildFilteredSubtree
// does.
OSGTreeViewItem* OSGTreeViewWithoutCores::createItemForNode(OSG::NodeRecPtr node, QTreeWidgetItem* parent)
{
    if (!node)
        return nullptr;
    const OSG::Char8* name = OSG::getName(node);
    OSGTreeViewItem* item =
        createItem(parent, name ? std::string(name) : std::string(" NoName"), coreTypeText(node), fileNameOf(node));
    // Nodes hidden from every pipeline are gray from the moment they get an item.
    if (node->getTravMask() == 0)
        item->setForeground(0, QBrush(Qt::gray));
    return item;
}

void OSGTreeViewWithoutCores::buildTree(OSG::NodeRecPtr node, QTreeWidgetItem* parent)
{
    if (!node)
        return;
    if (m_filterActive) {
        buildFilteredTree(node, parent);
        return;
    }
    // The insertion below triggers rowsInserted and so forgetIndex; the flag marks it as the
    // widget's own. The rollback puts back the former value, not simply false, so an outer change
    // stays marked.
    const QScopedValueRollback<bool> own(m_ownChange, true);
    // Built detached and attached in one step, so the view sees a single row insertion and not one
    // for each item of the subtree.
    OSGTreeViewItem* top = buildSubtree(node);
    if (parent)
        parent->addChild(top);
    else
        addTopLevelItem(top);
}

bool OSGTreeViewWithoutCores::matchesFilter(OSG::Node* node) const
{
    // A match anywhere in the text is enough: "group" finds each node whose core type is Group as
    // well as a node named "WheelGroup". The file name in the item's text is not searched.
    return std::regex_search("[" + coreTypeText(node) + "] " + OSGU::getNodeName(node), m_filter);
}

// A sync requires a non-null `placed`, which is dereferenced without a check. A false result
// leaves the work half done: items made so far stay under their parents or in `topLevel`, and the
// nodes visited stay indexed.
bool OSGTreeViewWithoutCores::buildFilteredSubtree(OSG::Node* start, QTreeWidgetItem* parent,
                                                   QList<QTreeWidgetItem*>& topLevel, Sync* sync,
                                                   std::unordered_set<const OSG::Node*>* placed)
{
    // Depth first in the scene's order; each item goes under the item of the nearest matching node
    // above it.
    std::vector<std::pair<OSG::Node*, QTreeWidgetItem*>> pending{{start, parent}};
    while (!pending.empty()) {
        // Copied, not referenced, because pop_back destroys the entry.
        auto [node, under] = pending.back();
        pending.pop_back();
        // A node already in the index brings back its existing items together with what hangs
        // below them, so its children are not pushed.
        if (sync && m_items.count(node)) {
            QList<QTreeWidgetItem*> known;
            if (!takeBackFiltered(node, *sync, *placed, known))
                return false;
            if (under)
                under->addChildren(known);
            else
                topLevel.append(known);
            continue;
        }
        OSGTreeViewItem* item = nullptr;
        if (matchesFilter(node)) {
            item = createItemForNode(node, under);
            item->setNode(node);
            if (!under)
                topLevel.append(item);
            // The children now hang from this item. If A matches, its child B does not and B's
            // child C does, B passes A's item on and C becomes a direct child of A.
            under = item;
        }
        // Every node, so that a change is followed from the nodes it touched.
        indexItem(item, node, true);
        // Pushed in reverse because the stack hands out the last entry first: children 0, 1, 2 go
        // in as 2, 1, 0 and are visited as 0, 1, 2. Testing before the decrement keeps the
        // unsigned index right for a node without children.
        for (OSG::UInt32 i = node->getNChildren(); i-- > 0;)
            if (OSG::Node* child = node->getChild(i))
                pending.emplace_back(child, under);
    }
    return true;
}

void OSGTreeViewWithoutCores::buildFilteredTree(OSG::NodeRecPtr node, QTreeWidgetItem* parent)
{
    if (!node)
        return;
    const QScopedValueRollback<bool> own(m_ownChange, true);
    // Only a tree built from the top can follow changes through its index.
    if (parent)
        m_indexValid = false;
    else
        m_filteredStart = node;
    // Stays empty when a parent is given, since each item then has one to hang from, and
    // addTopLevelItems adds nothing.
    QList<QTreeWidgetItem*> topLevel;
    buildFilteredSubtree(node, parent, topLevel);
    addTopLevelItems(topLevel);
}

void OSGTreeViewWithoutCores::clearTree()
{
    // Ended before the items are deleted, because the signal sent at the end of an edit carries
    // the item's pointer.
    if (m_editing)
        endEditAsCancelled();
    // The pointer would dangle after clear(), and a new item at the same address could pass for
    // the one clicked before.
    m_pendingClickItem = nullptr;
    const QScopedValueRollback<bool> own(m_ownChange, true);
    clear();
    m_items.clear();
    // An empty tree and an empty index agree. Set after clear(), whose model reset also reaches
    // forgetIndex.
    m_indexValid = true;
    m_filteredStart = nullptr;
}

void OSGTreeViewWithoutCores::OnUpdateModel()
{
    // Cleared before the start node is looked up, so a missing model or root leaves an empty tree
    // and not the previous scene.
    clearTree();
    if (OSG::NodeRecPtr start = startNode(true))
        buildTree(start, nullptr);
    viewport()->update();
}

OSG::NodeRecPtr OSGTreeViewWithoutCores::startNode(bool asUpdate)
{
    // The parameter affects nothing but the method name written to the log.
    const char* who = asUpdate ? "OSGTreeViewWithoutCores::OnUpdateModel" : "OSGTreeViewWithoutCores::refreshTreeView";
    if (!m_model) {
        VLOG_ERROR << who << ": Failed to get OSGModel. Aborting.";
        return nullptr;
    }
    OSG::NodeRecPtr root = m_model->getRootNode();
    if (!root) {
        VLOG_ERROR << who << ": Failed to get root node. Aborting.";
        return nullptr;
    }
    // Both roots are required whichever one is shown: without a file root the result is null even
    // when m_fileRootOnly is off.
    OSG::NodeRecPtr fileRoot = m_model->getFileRootNode();
    if (!fileRoot) {
        VLOG_ERROR << "OSGTreeViewWithoutCores::OnUpdateModel: Failed to get file-root node. Aborting.";
        return nullptr;
    }
    return m_fileRootOnly ? fileRoot : root;
}

// ---- item texts

void OSGTreeViewWithoutCores::applyNodeLook(OSGTreeViewItem* item, OSG::Node* node, bool onlyWhenChanged)
{
    const QString text = QString::fromStdString(itemText(node));
    // The type is part of the text, so an unchanged text also means that the type's icon needs no
    // update.
    if (!onlyWhenChanged || item->text(0) != text) {
        item->setText(0, text);
        item->setIcon(0, iconForType(coreTypeText(node)));
    }
    const bool gray = node->getTravMask() == 0;
    // Any foreground value counts as gray here, so a color set by other code is removed while the
    // node is visible. Setting an empty QVariant brings back the default color.
    const bool isGray = item->data(0, Qt::ForegroundRole).isValid();
    if (gray && !isGray)
        item->setForeground(0, QBrush(Qt::gray));
    else if (!gray && isGray)
        item->setData(0, Qt::ForegroundRole, QVariant());
}

bool OSGTreeViewWithoutCores::updateItemText(QTreeWidgetItem* p_Item)
{
    // The cast also turns away null and items of other classes. The icon and the gray color are
    // left alone; applyNodeLook handles those.
    auto* item = dynamic_cast<OSGTreeViewItem*>(p_Item);
    if (!item || !item->getNode())
        return false;
    item->setText(0, QString::fromStdString(itemText(item->getNode())));
    return true;
}

bool OSGTreeViewWithoutCores::updateItemText()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        updateItemText(*it);
    return true;
}

// ---- filter and options

void OSGTreeViewWithoutCores::setFilter(QString text)
{
    try {
        // The expression is compiled before it is assigned, so a throw leaves m_filter untouched,
        // and the flag and text below are not reached. An empty text compiles too and matches each
        // node; the filter then still counts as active until clearFilter.
        m_filter = std::regex(text.toStdString(), std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error& error) {
        VLOG_WARN << "OSGTreeViewWithoutCores::setFilter: \"" << text.toStdString()
                  << "\" is no valid regular expression (" << error.what() << "); the tree stays as it was.";
        return;
    }
    m_filterActive = true;
    m_filterText = text;
    // The items of other matches: built anew.
    m_indexValid = false;
    refreshTreeView();
}

void OSGTreeViewWithoutCores::clearFilter()
{
    m_filterActive = false;
    m_filterText.clear();
    m_indexValid = false;
    refreshTreeView();
}

void OSGTreeViewWithoutCores::setFileRootOnly(bool fileRootOnly)
{
    // Stores the option without a refresh: the tree keeps its present top until startNode is next
    // asked.
    m_fileRootOnly = fileRootOnly;
}

void OSGTreeViewWithoutCores::setExpandScene(bool expandScene)
{
    m_expandScene = expandScene;
    updateSelectionFromModel();
}

void OSGTreeViewWithoutCores::handleNodeHook(OSG::NodeRecPtr) {}

bool OSGTreeViewWithoutCores::acceptsNodeHook(OSG::NodeRecPtr)
{
    return false;
}

bool OSGTreeViewWithoutCores::containsNode(const std::vector<OSG::NodeRecPtr>& nodes, OSG::NodeRecPtr node)
{
    // Compares pointers, so two nodes with equal names stay distinct. The search is linear.
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// ---- expand icons, clicks, rename, drop

void OSGTreeViewWithoutCores::onItemExpanded(QTreeWidgetItem* p_Item)
{
    // An item with children trades its type icon for the expand state; a leaf keeps the type icon.
    if (p_Item && p_Item->childCount() > 0)
        p_Item->setIcon(0, m_icons.at(IconKind::Expanded));
}

void OSGTreeViewWithoutCores::onItemCollapsed(QTreeWidgetItem* p_Item)
{
    if (p_Item && p_Item->childCount() > 0)
        p_Item->setIcon(0, m_icons.at(IconKind::Collapsed));
}

void OSGTreeViewWithoutCores::onItemClicked(QModelIndex) {}

void OSGTreeViewWithoutCores::onItemPressed(QTreeWidgetItem*, int)
{
    // Recorded at the press because itemClicked arrives on release, when the button is no longer
    // among those held down.
    m_pressedButtons = QApplication::mouseButtons();
}

void OSGTreeViewWithoutCores::onItemClicked(QTreeWidgetItem* item, int)
{
    // An exact comparison: a left press with another button held is ignored too.
    if (m_pressedButtons != Qt::LeftButton)
        return;
    // Second click on the remembered item. With an interval of 500 ms, clicks at 0 and 300 ms find
    // the timer running and count as a double click, which only clears the memory; clicks at 0 and
    // 900 ms trigger the repeat-click action.
    if (item && item == m_pendingClickItem) {
        if (m_clickTimer.isActive()) {
            m_clickTimer.stop();
        } else if (m_repeatClickAction) {
            auto* osgItem = dynamic_cast<OSGTreeViewItem*>(item);
            // An action of another class is still triggered below, but without learning which item
            // was clicked.
            auto* action = dynamic_cast<OSGTreeItemAction*>(m_repeatClickAction);
            if (action && osgItem && osgItem->getNode())
                action->setSelectionData(OSGTreeItemSelection(this, item, osgItem->getNode()));
            m_repeatClickAction->activate(QAction::Trigger);
        } else {
            // Leaves the item remembered, so a later slow click on it can trigger an action that
            // has been set in the meantime.
            return;
        }
        m_pendingClickItem = nullptr;
        return;
    }
    m_clickTimer.start();
    m_pendingClickItem = item;
}

bool OSGTreeViewWithoutCores::editItemText(QTreeWidgetItem* p_Item, int column)
{
    if (!dynamic_cast<OSGTreeViewItem*>(p_Item))
        return false;
    // There is one editor at a time; the earlier edit is reported as not submitted before its item
    // and column are overwritten.
    if (m_editing)
        endEditAsCancelled();
    m_editItem = p_Item;
    m_editColumn = column;
    connect(&m_delegate, &QAbstractItemDelegate::closeEditor, this, &OSGTreeViewWithoutCores::editItemTextCloseEditor,
            Qt::UniqueConnection);
    // The editor opens on column 0 whatever `column` says; that value is just handed back in
    // editItemTextFinished.
    openPersistentEditor(p_Item, 0);
    m_editing = true;
    return true;
}

bool OSGTreeViewWithoutCores::editItemTextCloseEditor(QWidget*, QAbstractItemDelegate::EndEditHint hint)
{
    if (!m_editItem)
        return false;
    // Other hints, such as NoHint or EditNextItem, leave the editor open although the result is
    // true.
    if (hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::RevertModelCache)
        finishEdit(hint == QAbstractItemDelegate::SubmitModelCache);
    return true;
}

void OSGTreeViewWithoutCores::endEditAsCancelled()
{
    finishEdit(false);
}

void OSGTreeViewWithoutCores::finishEdit(bool submitted)
{
    // Copied because the members are reset before the signal goes out. A receiver may thus start
    // another edit from its slot: it finds none open, and its new values are not overwritten
    // afterwards.
    QTreeWidgetItem* item = m_editItem;
    const int column = m_editColumn;
    closePersistentEditor(item, 0);
    m_editing = false;
    disconnect(&m_delegate, &QAbstractItemDelegate::closeEditor, this,
               &OSGTreeViewWithoutCores::editItemTextCloseEditor);
    m_editItem = nullptr;
    m_editColumn = -1;
    // Also while a refresh keeps the tree's signals blocked: the receiver must hear of the end of
    // the edit while the item still exists.
    const bool wasBlocked = blockSignals(false);
    emit editItemTextFinished(item, column, submitted);
    blockSignals(wasBlocked);
}

void OSGTreeViewWithoutCores::dropEvent(QDropEvent* event)
{
    // Null when the drop lands on empty space; receivers of nodeDragDrop have to expect a null new
    // parent.
    QTreeWidgetItem* target = itemAt(event->pos());
    emit nodeDragDrop(selectedItems(), target);
    // The receiver moves the nodes by command and the model event rebuilds the items; the view must
    // neither move nor remove any item itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
