// The scene tree keeping in step with its model: a content change touches only the items of the nodes
// the scene graph's change list names since the last refresh (their texts, and the rows of children
// that came, went or moved, one row signal for each), a selection change only the items whose
// selection changed. Whatever the index of items cannot account for is mended by a rebuild that keeps
// the expanded, hidden and selected items.

#include "OSGTreeViewWithoutCores.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "SelectedNodesSet.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <unordered_set>

namespace {

bool isInside(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (; item; item = item->parent())
        if (item == ancestor)
            return true;
    return false;
}

void expandWithAncestors(QTreeWidgetItem* item)
{
    for (; item; item = item->parent())
        item->setExpanded(true);
}

// The items of a subtree, its top first.
std::vector<QTreeWidgetItem*> subtreeItems(QTreeWidgetItem* top)
{
    std::vector<QTreeWidgetItem*> items{top};
    for (std::size_t i = 0; i < items.size(); ++i)
        for (int c = 0; c < items[i]->childCount(); ++c)
            items.push_back(items[i]->child(c));
    return items;
}

bool sameChildren(const OSG::Node* node, const std::vector<OSG::Node*>& shown)
{
    if (node->getNChildren() != shown.size())
        return false;
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        if (node->getChild(i) != shown[i])
            return false;
    return true;
}

std::vector<OSG::Node*> childrenOf(const OSG::Node* node)
{
    std::vector<OSG::Node*> children;
    children.reserve(node->getNChildren());
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        if (OSG::Node* child = node->getChild(i))
            children.push_back(child);
    return children;
}

// Positions into `values` of a longest strictly increasing run of them.
std::vector<std::size_t> longestIncreasingRun(const std::vector<std::size_t>& values)
{
    std::vector<std::size_t> tails;                           // positions: the smallest tail of each length
    std::vector<std::size_t> before(values.size(), SIZE_MAX); // the run's previous position
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](std::size_t tail, std::size_t value) { return values[tail] < value; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<std::size_t> run;
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
        run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

} // namespace

// One refresh's items taken out of the tree: moved ones are put back where their nodes went, with the
// expanded and hidden items of their subtrees as they were; the others are deleted at its end.
class OSGTreeViewWithoutCores::Sync
{
public:
    explicit Sync(OSGTreeViewWithoutCores& tree)
        : m_tree(tree)
    {}
    ~Sync()
    {
        for (auto& [node, item] : m_loose) {
            m_tree.forgetItems(item);
            delete item;
        }
    }
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    // Takes the child at `index` out of `parent`; false when that is not the item of `node`.
    bool takeOut(QTreeWidgetItem* parent, int index, OSG::Node* node)
    {
        auto* item = dynamic_cast<OSGTreeViewItem*>(parent->child(index));
        if (!item || item->getNode() != node)
            return false;
        if (m_tree.m_editing && isInside(m_tree.m_editItem, item))
            m_tree.endEditAsCancelled();
        // A node that left the scene graph altogether does not come back in this refresh.
        if (node->getParent())
            for (QTreeWidgetItem* inside : subtreeItems(item))
                if (inside->isExpanded() || inside->isHidden())
                    m_states.emplace_back(inside, ItemState{inside->isHidden(), inside->isExpanded(), false});
        parent->takeChild(index);
        m_loose.emplace(node, item);
        return true;
    }

    // The item taken out for the node, handed over to the caller; null when there is none.
    OSGTreeViewItem* takeBack(const OSG::Node* node)
    {
        auto found = m_loose.find(node);
        if (found == m_loose.end())
            return nullptr;
        OSGTreeViewItem* item = found->second;
        m_loose.erase(found);
        return item;
    }

    // Once everything is back in place (taking an item out of the view forgets its state there).
    void restoreStates()
    {
        for (const auto& [item, state] : m_states)
            if (item->treeWidget() == &m_tree) {
                item->setExpanded(state.expanded);
                item->setHidden(state.hidden);
            }
    }

private:
    OSGTreeViewWithoutCores& m_tree;
    std::unordered_map<const OSG::Node*, OSGTreeViewItem*> m_loose;
    std::vector<std::pair<QTreeWidgetItem*, ItemState>> m_states;
};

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
    entry.children = withChildren ? childrenOf(node) : std::vector<OSG::Node*>();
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
        const bool indexed = m_indexValid && !m_filterActive && top && top->getNode() == start;
        std::vector<OSG::NodeRecPtr> changed;
        if (!start) {
            clearTree();
            m_journal.restart();
        } else if (!indexed || !m_journal.read(changed) || !syncChangedNodes(changed)) {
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

bool OSGTreeViewWithoutCores::syncChangedNodes(const std::vector<OSG::NodeRecPtr>& changed)
{
    // Where a node's children changed: the children shown from then on, and those that need an item
    // put in (index among the children, node), in order.
    struct Change
    {
        NodeEntry* entry;
        std::vector<OSG::Node*> children;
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

    for (const OSG::NodeRecPtr& node : changed) {
        auto found = m_items.find(node.get());
        if (found == m_items.end())
            continue; // not shown
        NodeEntry& entry = found->second;
        applyNodeLook(entry.item, node, true);
        if (sameChildren(node, entry.children))
            continue;
        Change change{&entry, childrenOf(node), {}};
        const std::vector<OSG::Node*>& was = entry.children;
        const std::vector<OSG::Node*>& now = change.children;
        // Only the stretch between the unchanged ends is looked at.
        std::size_t head = 0;
        while (head < was.size() && head < now.size() && was[head] == now[head])
            ++head;
        std::size_t tail = 0;
        while (tail < was.size() - head && tail < now.size() - head
               && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        std::unordered_map<const OSG::Node*, std::size_t> placeNow;
        for (std::size_t j = head; j < now.size() - tail; ++j)
            placeNow.emplace(now[j], j);
        // Of the children shown before that are still there, the longest run in unchanged order stays.
        std::vector<std::size_t> stillThere, placesNow;
        for (std::size_t i = head; i < was.size() - tail; ++i)
            if (auto at = placeNow.find(was[i]); at != placeNow.end()) {
                stillThere.push_back(i);
                placesNow.push_back(at->second);
            }
        std::vector<bool> stays(was.size(), false), placed(now.size(), false);
        for (std::size_t k : longestIncreasingRun(placesNow)) {
            stays[stillThere[k]] = true;
            placed[placesNow[k]] = true;
        }
        int depth = 0;
        for (QTreeWidgetItem* up = entry.item; up; up = up->parent())
            ++depth;
        for (std::size_t i = head; i < was.size() - tail; ++i)
            if (!stays[i])
                departures.push_back({entry.item, static_cast<int>(i), was[i], depth});
        for (std::size_t j = head; j < now.size() - tail; ++j)
            if (!placed[j])
                change.arrivals.emplace_back(static_cast<int>(j), now[j]);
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
        if (parent->childCount() != static_cast<int>(change.children.size()))
            return false;
        change.entry->children = std::move(change.children);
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
    if (m_expandScene)
        if (OSGTreeViewItem* scene = itemOfNode(m_model->getSceneNode()))
            expandWithAncestors(scene);
    SetOfNodes selected = m_model->getSelectedNodes();
    QItemSelection deselect, select;
    std::unordered_set<const QTreeWidgetItem*> shownSelected;
    for (QTreeWidgetItem* item : selectedItems()) {
        auto* osgItem = dynamic_cast<OSGTreeViewItem*>(item);
        if (osgItem && osgItem->getNode() && selected.find(osgItem->getNode()) != selected.end()) {
            shownSelected.insert(item);
        } else {
            const QModelIndex index = indexFromItem(item);
            deselect.select(index, index);
        }
    }
    for (const OSG::NodeRecPtr& node : selected) {
        OSGTreeViewItem* item = itemOfNode(node);
        if (!item || item->treeWidget() != this)
            continue;
        if (!shownSelected.count(item)) {
            const QModelIndex index = indexFromItem(item);
            select.select(index, index);
        }
        if (m_expandSelected)
            expandWithAncestors(item);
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
