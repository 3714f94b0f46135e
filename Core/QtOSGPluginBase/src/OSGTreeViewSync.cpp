// The scene tree keeping in step with its model: a content change touches only the items of the nodes
// the scene graph's change list names since the last refresh (their texts, and the rows of children
// that came, went or moved, one row signal for each), a selection change only the items whose
// selection changed. Whatever the index of items cannot account for is mended by a rebuild that keeps
// the expanded, hidden and selected items.

#include "OSGTreeViewSyncItems.h"
#include "OSGTreeViewWithoutCores.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "SelectedNodesSet.h"
#include "ShownChildren.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <unordered_set>

using namespace TreeSync;

// ---- the index of items

OSGTreeViewItem* OSGTreeViewWithoutCores::itemOfNode(const OSG::Node* node) const
{
    auto found = m_items.find(node);
    return found == m_items.end() ? nullptr : found->second.item;
}

void OSGTreeViewWithoutCores::indexItem(OSGTreeViewItem* item, OSG::Node* node, bool withChildren)
{
    NodeEntry& entry = m_items[node];
    entry.item = item;
    const std::vector<OSG::Node*> children = withChildren ? childrenOf(node) : std::vector<OSG::Node*>();
    entry.children = children.empty() ? nullptr : std::make_unique<ShownChildren>(children.begin(), children.end());
}

void OSGTreeViewWithoutCores::forgetItems(QTreeWidgetItem* top)
{
    for (QTreeWidgetItem* inside : subtreeItems(top))
        if (auto* item = dynamic_cast<OSGTreeViewItem*>(inside)) {
            auto found = m_items.find(item->getNode().get());
            if (found != m_items.end() && found->second.item == item)
                m_items.erase(found);
        }
}

void OSGTreeViewWithoutCores::forgetIndex()
{
    if (m_ownChange)
        return;
    m_items.clear();
    m_indexValid = false;
}

// ---- building

OSGTreeViewItem* OSGTreeViewWithoutCores::buildSubtree(OSG::Node* start, Sync* sync)
{
    // Built apart from the tree and added in one step: the view then hears of one insertion, not of
    // one per node. Depth first without recursion, so deep scenes cannot exhaust the stack.
    OSGTreeViewItem* top = nullptr;
    std::vector<std::pair<OSG::Node*, OSGTreeViewItem*>> pending{{start, nullptr}};
    while (!pending.empty()) {
        auto [node, parent] = pending.back();
        pending.pop_back();
        if (sync && parent) {
            if (OSGTreeViewItem* back = sync->takeBack(node)) {
                parent->addChild(back);
                continue;
            }
            if (m_items.count(node)) {
                // Its item still stands elsewhere: the index no longer matches the tree.
                forgetItems(top);
                delete top;
                return nullptr;
            }
        }
        OSGTreeViewItem* item = createItemForNode(node, parent);
        item->setNode(node);
        indexItem(item, node, true);
        if (!top)
            top = item;
        for (OSG::UInt32 i = node->getNChildren(); i-- > 0;)
            if (OSG::Node* child = node->getChild(i))
                pending.emplace_back(child, item);
    }
    return top;
}

// ---- keeping in step with the model

void OSGTreeViewWithoutCores::refreshTreeView()
{
    if (!isVisible())
        return;
    {
        const QSignalBlocker blocker(this);
        const QScopedValueRollback<bool> own(m_ownChange, true);
        m_pendingClickItem = nullptr;
        OSG::NodeRecPtr start = startNode(false);
        auto* top = topLevelItemCount() == 1 ? dynamic_cast<OSGTreeViewItem*>(topLevelItem(0)) : nullptr;
        const bool indexed =
            m_indexValid && (m_filterActive ? m_filteredStart == start : top && top->getNode() == start);
        std::vector<NodeChangeJournal::Change> changed;
        if (!start) {
            clearTree();
            m_journal.restart();
        } else if (!indexed || !m_journal.read(changed)
                   || !(m_filterActive ? syncFilteredNodes(changed) : syncChangedNodes(changed))) {
            setUpdatesEnabled(false);
            m_journal.restart();
            rebuildKeepingState(start);
            setUpdatesEnabled(true);
        }
    }
    updateSelectionFromModel();
    viewport()->update();
}

void OSGTreeViewWithoutCores::rebuildKeepingState(OSG::Node* start)
{
    // Expanded, selected and hidden items come back on the items of the same nodes. The records hold
    // their nodes, so no node can go and another take its address before the new items exist.
    std::unordered_map<OSG::Node*, ItemState> states;
    std::vector<OSG::NodeRecPtr> recorded;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        auto* item = dynamic_cast<OSGTreeViewItem*>(*it);
        if (!item) {
            VLOG_ERROR << "OSGTreeViewWithoutCores::refreshTreeView: OsgItem couldn't be created";
            continue;
        }
        const ItemState state{item->isHidden(), item->isExpanded(), item->isSelected()};
        if (item->getNode() && (state.hidden || state.expanded || state.selected)
            && states.emplace(item->getNode().get(), state).second)
            recorded.push_back(item->getNode());
    }
    clearTree();
    buildTree(start, nullptr);
    if (states.empty())
        return;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        auto* item = dynamic_cast<OSGTreeViewItem*>(*it);
        auto found = item ? states.find(item->getNode().get()) : states.end();
        if (found == states.end())
            continue;
        item->setHidden(found->second.hidden);
        item->setExpanded(found->second.expanded);
        item->setSelected(found->second.selected);
    }
}

bool OSGTreeViewWithoutCores::syncChangedNodes(const std::vector<NodeChangeJournal::Change>& changed)
{
    // Where a node's children changed: the children that need an item put in (index among the
    // children, node), in order. Its entry lists the children shown from then on.
    struct Change
    {
        NodeEntry* entry;
        std::vector<std::pair<int, OSG::Node*>> arrivals;
    };
    // An item to take out: from which item, at which row, for which node; and how deep the row lies.
    struct Departure
    {
        QTreeWidgetItem* parent;
        int index;
        OSG::Node* node;
        int depth;
    };
    Sync sync(*this);
    std::vector<Change> changes;
    std::vector<Departure> departures;

    // The nodes that were hung elsewhere, by the shown node they left or joined: every child that came
    // to a node, left it or moved among its siblings was taken out and hung in again, so only these
    // can have changed places among a node's children.
    std::unordered_map<const OSG::Node*, std::vector<MovedChild>> movedAt;
    for (const NodeChangeJournal::Change& change : changed) {
        if (!(change.fields & OSG::Node::ParentFieldMask))
            continue;
        OSG::Node* node = change.node;
        const OSG::Node* now = node->getParent();
        OSGTreeViewItem* item = itemOfNode(node);
        auto* before = item ? dynamic_cast<OSGTreeViewItem*>(item->parent()) : nullptr;
        const OSG::Node* shownUnder = before ? before->getNode().get() : nullptr;
        if (now && m_items.count(now))
            movedAt[now].push_back({node, shownUnder == now});
        if (shownUnder && shownUnder != now)
            movedAt[shownUnder].push_back({node, true});
    }

    for (const NodeChangeJournal::Change& changedNode : changed) {
        OSG::Node* node = changedNode.node;
        auto found = m_items.find(node);
        if (found == m_items.end())
            continue; // not shown
        NodeEntry& entry = found->second;
        if (changedNode.fields
            & (OSG::Node::CoreFieldMask | OSG::Node::TravMaskFieldMask | OSG::Node::AttachmentsFieldMask))
            applyNodeLook(entry.item, node, true);
        if (!(changedNode.fields & OSG::Node::ChildrenFieldMask))
            continue;
        const auto moved = movedAt.find(node);
        ChildrenChange children;
        if (!entry.children)
            entry.children = std::make_unique<ShownChildren>();
        if (!(moved != movedAt.end() && followMovedChildren(node, *entry.children, moved->second, children))
            && !followChildren(node, *entry.children, children))
            continue;
        int depth = 0;
        for (QTreeWidgetItem* up = entry.item; up; up = up->parent())
            ++depth;
        for (const auto& [index, child] : children.leaving)
            departures.push_back({entry.item, static_cast<int>(index), child, depth});
        Change change{&entry, {}};
        for (const auto& [index, child] : children.arriving)
            change.arrivals.emplace_back(static_cast<int>(index), child);
        changes.push_back(std::move(change));
    }

    // First every item that goes or moves is taken out, so that each can go back wherever its node is
    // found now, whichever node's change comes first. The deepest first: an item is taken out while
    // the view still shows it, so the open items inside it are known, and rows of one item last
    // first, so the rows before them stay where they were.
    std::sort(departures.begin(), departures.end(), [](const Departure& a, const Departure& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        if (a.parent != b.parent)
            return std::less<QTreeWidgetItem*>()(a.parent, b.parent);
        return a.index > b.index;
    });
    for (const Departure& departure : departures)
        if (!sync.takeOut(departure.parent, departure.index, departure.node))
            return false;

    // Then every arrival gets its item back, or a new one.
    for (Change& change : changes) {
        OSGTreeViewItem* parent = change.entry->item;
        for (const auto& [index, node] : change.arrivals) {
            OSGTreeViewItem* item = sync.takeBack(node);
            if (!item && !m_items.count(node))
                item = buildSubtree(node, &sync);
            if (!item || index > parent->childCount())
                return false;
            parent->insertChild(index, item);
        }
        if (parent->childCount() != static_cast<int>(change.entry->childCount()))
            return false;
    }
    sync.restoreStates();
    return true;
}

// ---- selection

void OSGTreeViewWithoutCores::updateSelectionFromModel()
{
    if (!m_model)
        return;
    // The changes below are the model's own: they are not sent back to it.
    const QSignalBlocker blocker(this);
    // By model index: an item's own row is looked up among all its siblings.
    auto expandWithAncestors = [this](QModelIndex index) {
        for (; index.isValid(); index = index.parent())
            if (!isExpanded(index))
                setExpanded(index, true);
    };
    if (m_expandScene)
        if (OSGTreeViewItem* scene = itemOfNode(m_model->getSceneNode()); scene && scene->treeWidget() == this)
            expandWithAncestors(indexFromItem(scene));
    SetOfNodes selected = m_model->getSelectedNodes();
    QItemSelection deselect, select;
    std::unordered_set<const QTreeWidgetItem*> shownSelected;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        auto* item = dynamic_cast<OSGTreeViewItem*>(itemFromIndex(index));
        if (item && item->getNode() && selected.find(item->getNode()) != selected.end()) {
            shownSelected.insert(item);
            if (m_expandSelected)
                expandWithAncestors(index);
        } else {
            deselect.select(index, index);
        }
    }
    for (const OSG::NodeRecPtr& node : selected) {
        OSGTreeViewItem* item = itemOfNode(node);
        if (!item || item->treeWidget() != this || shownSelected.count(item))
            continue;
        const QModelIndex index = indexFromItem(item);
        select.select(index, index);
        if (m_expandSelected)
            expandWithAncestors(index);
    }
    if (!deselect.isEmpty())
        selectionModel()->select(deselect, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (!select.isEmpty())
        selectionModel()->select(select, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_expandSelected = true;
    viewport()->update();
}

void OSGTreeViewWithoutCores::onItemSelectionChanged()
{
    if (m_editing)
        endEditAsCancelled();
    if (!m_model)
        return;
    // A selection made here is already in view: nothing needs to open for it.
    m_expandSelected = false;
    SetOfNodes nodes;
    for (QTreeWidgetItem* selected : selectedItems())
        if (auto* item = dynamic_cast<OSGTreeViewItem*>(selected); item && item->getNode())
            nodes.insert(item->getNode());
    MODCMD::executeSelectedNodesSet(m_model.get(), nodes);
}
