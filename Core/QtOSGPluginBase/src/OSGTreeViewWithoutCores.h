#pragma once
// The tree widget that shows the node hierarchy of one scene model: one item per node, the core's
// type in the node's text, gray for nodes hidden from every pipeline. It follows model events (a
// change of the content touches only the items of the nodes that changed since the last one, a
// change of the selection only the items whose selection changed), sends the tree's selection to the
// model as one command, edits a node's name in place, reports drops as a signal, filters by a
// regular expression, and shows the context menu that other code registers with it.

#include "ContextMenuEntry.h"
#include "EventHandler.h"
#include "NodeChangeJournal.h"
#include "OpenSGDataSingleSelection.h"
#include "OSGNode.h"

#include <QIcon>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class IKernel;
class IOSGModel;
class QMenu;
class SetOfNodes;

// One tree item, holding its node.
class OSGTreeViewItem : public QTreeWidgetItem
{
public:
    // An item not yet in any tree.
    OSGTreeViewItem();
    explicit OSGTreeViewItem(QTreeWidget* tree);
    explicit OSGTreeViewItem(QTreeWidgetItem* parent);

    OSG::NodeRecPtr getNode() const { return m_node; }
    void setNode(OSG::NodeRecPtr node) { m_node = std::move(node); }

private:
    OSG::NodeRecPtr m_node;
};

using OSGTreeItemSelection = OpenSGDataSingleSelection<QTreeWidgetItem, OSG::NodeRecPtr>;
using OSGTreeItemAction = ActionWithDataSingleSelection<OSGTreeItemSelection>;

// The tree's item delegate: a line edit for the in-place rename. Tab and Backtab stay in the editor,
// so only Enter (submit) and Escape (revert) end an edit.
class OSGTreeViewItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

class OSGTreeViewWithoutCores : public QTreeWidget, public EventHandler
{
    Q_OBJECT

public:
    // Without a model the one registered as "default" with the kernel's model registry is shown.
    OSGTreeViewWithoutCores(IKernel* kernel, QWidget* parent, std::shared_ptr<IOSGModel> model);
    ~OSGTreeViewWithoutCores() override;

    virtual void setModel(std::shared_ptr<IOSGModel> model);
    virtual std::shared_ptr<IOSGModel> getModel();
    // Clears the tree and builds it anew from ROOT or FILE_ROOT, keeping no item state.
    virtual void OnUpdateModel();
    // Adds the items of the node's subtree (its filtered form while a filter is set) below the
    // parent item, or at the top level.
    virtual void buildTree(OSG::NodeRecPtr node, QTreeWidgetItem* parent);
    virtual void clearTree();

    // ---- context menu registries
    virtual bool addContextMenuEntry(ContextMenuEntry entry);
    virtual bool removeContextMenuEntry(ContextMenuEntry entry);
    virtual bool removeDynamicContextMenuEntry(DynamicContextMenuEntry entry);
    virtual bool addDynamicContextMenuEntry(DynamicContextMenuEntry entry);
    // Actions of the clicked item, by submenu name (empty: the top level); they must be
    // OSGTreeItemAction to learn the item.
    virtual bool addItemContextMenuAction(QString name, QAction* action);
    virtual bool removeItemContextMenuActions(QString name);
    // Actions shown for a geometry node; false when already (add) or not (remove) registered.
    virtual bool addGeometryContextMenuAction(QAction* action);
    virtual bool removeGeometryContextMenuAction(QAction* action);
    virtual bool addExtraActionB(QAction* action);
    virtual bool removeExtraActionB(QAction* action);
    // Registered at the top level of the item actions and triggered by a slow second click.
    virtual bool setRepeatClickAction(QAction* action);
    virtual QAction* getRepeatClickAction();
    virtual bool addExtraActionA(QAction* action);
    virtual bool removeExtraActionA(QAction* action);
    // Splits at every "|", runs of separators counting as one.
    virtual std::vector<std::string> splitMenuPath(std::string path);

    // ---- filter and layout options
    // Shows only the nodes whose "[type] name" text contains a match of the case-insensitive
    // regular expression. An invalid expression is logged and the tree stays as it was.
    virtual void setFilter(QString text);
    virtual void clearFilter();
    virtual void setFileRootOnly(bool fileRootOnly);
    virtual void setExpandScene(bool expandScene);
    virtual void buildFilteredTree(OSG::NodeRecPtr node, QTreeWidgetItem* parent);
    virtual void handleNodeHook(OSG::NodeRecPtr node);
    virtual bool containsNode(const std::vector<OSG::NodeRecPtr>& nodes, OSG::NodeRecPtr node);
    virtual OSGTreeViewItem* createItemForNode(OSG::NodeRecPtr node, QTreeWidgetItem* parent);
    // A new item below the parent, or, without parent, one that buildTree puts at the top level.
    virtual OSGTreeViewItem* createItem(QTreeWidgetItem* parent, const std::string& name, const std::string& typeName,
                                        const std::string& fileName);
    virtual void updateSelectionFromModel();
    virtual bool acceptsNodeHook(OSG::NodeRecPtr node);

    bool isFilterActive() const { return m_filterActive; }
    QString getFilter() const { return m_filterText; }
    bool isFileRootOnly() const { return m_fileRootOnly; }
    bool isExpandScene() const { return m_expandScene; }
    // The text an item of the node shows: "[type] name", with " (file)" when it came from a file.
    std::string itemText(OSG::Node* node) const;
    // The menu a right click shows for the current selection, at `position` in the viewport
    // (the item there takes part); the caller owns it.
    QMenu* createContextMenu(const QPoint& position);

    bool handleEvent(Event& event) override;

signals:
    bool nodeDragDrop(QList<QTreeWidgetItem*> selectedItems, QTreeWidgetItem* newParent);
    void editItemTextFinished(QTreeWidgetItem* editedItem, int column, bool isValid);

public slots:
    void onItemExpanded(QTreeWidgetItem* p_Item);
    void onItemCollapsed(QTreeWidgetItem* p_Item);
    void onItemClicked(QModelIndex index);
    void onItemClicked(QTreeWidgetItem* item, int column);
    void onItemSelectionChanged();
    // Brings the items in step with the model: only the items of nodes that changed since the last
    // refresh are touched (with a filter set, the items of the matching nodes among what changed),
    // unless the top of the tree changed, which rebuilds it keeping the expanded and selected items.
    void refreshTreeView();
    bool updateItemText(QTreeWidgetItem* p_Item);
    bool updateItemText();
    void onItemPressed(QTreeWidgetItem* item, int column);
    // Opens the in-place editor on column 0 of the item; false for an item that is none of ours.
    bool editItemText(QTreeWidgetItem* p_Item, int column);
    bool editItemTextCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ItemState
    {
        bool hidden, expanded, selected;
    };
    // The item of a node (none for a node the filter leaves out), and the node's children as the tree
    // last showed them (none for a leaf). A double-ended list: a child comes or goes at either end of a
    // wide node without moving the rest.
    struct NodeEntry
    {
        OSGTreeViewItem* item = nullptr;
        std::unique_ptr<std::deque<OSG::Node*>> children;
        std::size_t childCount() const { return children ? children->size() : 0; }
    };
    class Sync;
    enum class IconKind
    {
        Transform,
        Geometry,
        Group,
        Node,
        Fallback,
        Expanded,
        Collapsed
    };

    OSG::NodeRecPtr startNode(bool logAs);
    // Builds the items of the subtree apart from the tree; with a sync, nodes whose items it took out
    // get those items back (with their subtrees) instead of new ones. Null when the sync finds a node
    // whose item is still in place elsewhere.
    OSGTreeViewItem* buildSubtree(OSG::Node* node, Sync* sync = nullptr);
    // The filtered items of the subtree below the parent (without parent: into `topLevel`), indexing
    // every node; with a sync, nodes the index knows get their items back from it (taking them back
    // goes on as in takeBackFiltered) instead of new ones. False when the sync lacks an item.
    bool buildFilteredSubtree(OSG::Node* node, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& topLevel,
                              Sync* sync = nullptr, std::unordered_set<const OSG::Node*>* placed = nullptr);
    // Whether the node's "[type] name" text contains a match of the filter.
    bool matchesFilter(OSG::Node* node) const;
    void rebuildKeepingState(OSG::Node* start);
    // Brings the items of the changed nodes in step; false when the items turn out not to match what
    // they showed, which only a rebuild mends.
    bool syncChangedNodes(const std::vector<NodeChangeJournal::Change>& changed);
    // The same while a filter is set (OSGTreeViewFilteredSync.cpp).
    bool syncFilteredNodes(const std::vector<NodeChangeJournal::Change>& changed);
    // Of the filtered tree: the items at the top of the node's subtree, with their depths in the tree.
    void departingItems(OSG::Node* node, std::vector<std::pair<int, OSGTreeViewItem*>>& items);
    // Of the filtered tree: the items of a node the index knows, taken back from the sync: its own or
    // those at the top of its subtree, in order; the nodes looked at go into `placed`, and those
    // already there are left alone. False when the sync lacks an item.
    bool takeBackFiltered(OSG::Node* node, Sync& sync, std::unordered_set<const OSG::Node*>& placed,
                          QList<QTreeWidgetItem*>& tops);
    // Of the filtered tree: the node's subtree leaves the index, but for the nodes in `placed`.
    void forgetShown(OSG::Node* node, const std::unordered_set<const OSG::Node*>& placed);
    // Of the filtered tree: the node's item follows the node's text, and comes or goes with its match.
    bool followFilteredLook(OSG::Node* node, Sync& sync);
    // Of the filtered tree: the item that holds the items of the node's subtree (that of the nearest
    // matching ancestor, the node's own included, or the tree's invisible top); null when the node
    // is not in the shown scene. False when the index misses a node of the shown scene.
    bool hostOf(OSG::Node* node, QTreeWidgetItem*& host);
    void indexItem(OSGTreeViewItem* item, OSG::Node* node, bool withChildren);
    // Drops the index entries of the items of a subtree that is about to go.
    void forgetItems(QTreeWidgetItem* top);
    OSGTreeViewItem* itemOfNode(const OSG::Node* node) const;
    // Drops the index when the rows changed other than through this widget.
    void forgetIndex();
    void applyNodeLook(OSGTreeViewItem* item, OSG::Node* node, bool onlyWhenChanged);
    const QIcon& iconForType(const std::string& typeName) const;
    void endEditAsCancelled();
    // Closes the editor and tells the receivers whether the typed text counts.
    void finishEdit(bool submitted);
    bool selectionMatchesEntryType(const SetOfNodes& selection, const ContextMenuEntry& entry);
    QMenu* getOrCreateSubMenu(const QList<QString>& path, QMenu* menu);
    QList<QAction*> buildDynamicActions(const DynamicContextMenuEntry& entry, const SetOfNodes& selection,
                                        QObject* owner);

    IKernel* m_kernel;
    std::map<IconKind, QIcon> m_icons;
    QTimer m_clickTimer;
    QTreeWidgetItem* m_pendingClickItem = nullptr;
    std::vector<ContextMenuEntry> m_entries;
    std::vector<DynamicContextMenuEntry> m_dynamicEntries;
    std::vector<QAction*> m_extraActionsA;
    std::multimap<QString, QAction*> m_itemActions;
    std::vector<QAction*> m_geometryActions;
    std::vector<QAction*> m_extraActionsB;
    Qt::MouseButtons m_pressedButtons = Qt::NoButton;
    OSGTreeViewItemDelegate m_delegate;
    QTreeWidgetItem* m_editItem = nullptr;
    int m_editColumn = -1;
    bool m_editing = false;
    QAction* m_repeatClickAction = nullptr;
    std::shared_ptr<IOSGModel> m_model;
    bool m_expandSelected = true;
    bool m_filterActive = false;
    QString m_filterText;
    std::regex m_filter;
    bool m_fileRootOnly = false;
    bool m_expandScene = false;
    // Every node of the shown scene with its item, if it has one, and its children; with a filter set,
    // the nodes without item too.
    std::unordered_map<const OSG::Node*, NodeEntry> m_items;
    // Whether the index holds every item with the children it shows.
    bool m_indexValid = true;
    // The node the filtered tree was built from.
    OSG::NodeRecPtr m_filteredStart;
    // Set while this widget changes its own rows.
    bool m_ownChange = false;
    NodeChangeJournal m_journal;
    // Type names already reported as unknown by the menu, each logged once.
    std::vector<std::string> m_unknownTypes;
};
