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
#include <tuple>
#include <unordered_set>

namespace {

bool isInside(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (; item; item = item->parent())
        if (item == ancestor)
            return true;
    return false;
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

// The children that get items: all but null ones (the scene graph refuses null children, but a file
// may leave one).
std::vector<OSG::Node*> childrenOf(const OSG::Node* node)
{
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    std::vector<OSG::Node*> shown;
    shown.reserve(children.size());
    std::copy_if(children.begin(), children.end(), std::back_inserter(shown),
                 [](const OSG::Node* child) { return child != nullptr; });
    return shown;
}

using ShownChildren = std::deque<OSG::Node*>;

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

// What became of a node's children since its item showed them: the rows that go (position among the
// children shown, node), highest first, and the children that need a row (position among the
// children now, node), lowest first.
struct ChildrenChange
{
    std::vector<std::pair<std::size_t, OSG::Node*>> leaving, arriving;
};

// Compares the children shown with the node's children, and makes them those; false when they were
// those already. Of the children still there, the longest run in unchanged order keeps its rows.
bool followChildren(const OSG::Node* node, ShownChildren& shown, ChildrenChange& change)
{
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    OSG::Node* const* now = children.size() ? &*children.begin() : nullptr;
    const std::size_t nowSize = children.size();
    // Only the stretch between the unchanged ends is looked at.
    const auto head = std::mismatch(shown.begin(), shown.end(), now, now + nowSize).first - shown.begin();
    if (static_cast<std::size_t>(head) == shown.size() && static_cast<std::size_t>(head) == nowSize)
        return false;
    using Backwards = std::reverse_iterator<OSG::Node* const*>;
    const auto tail =
        std::mismatch(shown.rbegin(), shown.rend() - head, Backwards(now + nowSize), Backwards(now + head)).first
        - shown.rbegin();
    const std::size_t from = static_cast<std::size_t>(head), shownEnd = shown.size() - static_cast<std::size_t>(tail);
    std::vector<OSG::Node*> between;
    std::copy_if(now + from, now + nowSize - static_cast<std::size_t>(tail), std::back_inserter(between),
                 [](const OSG::Node* child) { return child != nullptr; });
    std::unordered_map<const OSG::Node*, std::size_t> placeNow;
    for (std::size_t j = 0; j < between.size(); ++j)
        placeNow.emplace(between[j], j);
    std::vector<std::size_t> stillThere, placesNow;
    for (std::size_t i = from; i < shownEnd; ++i)
        if (auto at = placeNow.find(shown[i]); at != placeNow.end()) {
            stillThere.push_back(i);
            placesNow.push_back(at->second);
        }
    std::vector<bool> stays(shownEnd, false), placed(between.size(), false);
    for (std::size_t k : longestIncreasingRun(placesNow)) {
        stays[stillThere[k]] = true;
        placed[placesNow[k]] = true;
    }
    for (std::size_t i = shownEnd; i-- > from;)
        if (!stays[i])
            change.leaving.emplace_back(i, shown[i]);
    for (std::size_t j = 0; j < between.size(); ++j)
        if (!placed[j])
            change.arriving.emplace_back(from + j, between[j]);
    shown.erase(shown.begin() + head, shown.begin() + static_cast<std::ptrdiff_t>(shownEnd));
    shown.insert(shown.begin() + head, between.begin(), between.end());
    return true;
}

// Where the node sits in the list, searched from both ends at once (changes cluster at the ends of
// wide nodes); the list's size when it is not there.
template <class List>
std::size_t placeOf(const List& list, std::size_t size, const OSG::Node* node)
{
    for (std::size_t front = 0, back = size; front < back; ++front) {
        if (list[front] == node)
            return front;
        if (list[--back] == node)
            return back;
    }
    return size;
}

// A node hung elsewhere, and whether its item is a child of the item looked at.
struct MovedChild
{
    OSG::Node* node;
    bool shownHere;
};

// As followChildren, when only the few nodes `moved` were taken out of or hung into the node: the
// other children kept their order, so the rows of the moved ones alone go and come, found without
// comparing the lists. False (nothing changed) when the lists do not bear that out (a null child, a
// change made otherwise): then the lists are compared.
bool followMovedChildren(const OSG::Node* node, ShownChildren& shown, const std::vector<MovedChild>& moved,
                         ChildrenChange& change)
{
    constexpr std::size_t few = 8;
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    if (moved.size() > few || (children.empty() && shown.empty()))
        return false;
    OSG::Node* const* now = children.size() ? &*children.begin() : nullptr;
    ChildrenChange found;
    for (const auto& [child, shownHere] : moved) {
        if (shownHere) {
            const std::size_t at = placeOf(shown, shown.size(), child);
            if (at == shown.size())
                return false;
            found.leaving.emplace_back(at, child);
        }
        if (child->getParent() == node) {
            const std::size_t at = placeOf(now, children.size(), child);
            if (at == children.size())
                return false;
            found.arriving.emplace_back(at, child);
        }
    }
    if (shown.size() - found.leaving.size() + found.arriving.size() != children.size())
        return false;
    std::sort(found.leaving.rbegin(), found.leaving.rend());
    std::sort(found.arriving.begin(), found.arriving.end());
    for (const auto& [at, child] : found.leaving)
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(at));
    for (const auto& [at, child] : found.arriving)
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), child);
    // Around every row that came, and where rows went when none came, the lists must agree.
    std::vector<std::size_t> seams;
    for (const auto& [at, child] : found.arriving)
        seams.push_back(at);
    if (found.arriving.empty())
        for (std::size_t k = 0; k < found.leaving.size(); ++k)
            seams.push_back(found.leaving[k].first - (found.leaving.size() - 1 - k));
    bool agree = true;
    for (std::size_t at : seams)
        for (std::size_t i = at > 0 ? at - 1 : 0; i <= at + 1 && i < shown.size(); ++i)
            agree = agree && shown[i] == now[i];
    if (!agree) {
        // Back to what was shown, for the comparison.
        for (auto it = found.arriving.rbegin(); it != found.arriving.rend(); ++it)
            shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(it->first));
        for (auto it = found.leaving.rbegin(); it != found.leaving.rend(); ++it)
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(it->first), it->second);
        return false;
    }
    if (found.leaving.empty() && found.arriving.empty())
        return false;
    change = std::move(found);
    return true;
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
        // A node that left the scene graph altogether does not come back in this refresh. The items
        // are found by their rows: looking an item's row up among many siblings is slow.
        if (node->getParent() && parent->treeWidget() == &m_tree) {
            QAbstractItemModel* model = m_tree.QTreeWidget::model();
            const QModelIndex under = m_tree.indexFromItem(parent);
            std::vector<std::tuple<QTreeWidgetItem*, QModelIndex, QModelIndex>> pending{
                {item, model->index(index, 0, under), under}};
            while (!pending.empty()) {
                const auto [inside, at, above] = pending.back();
                pending.pop_back();
                const bool open = m_tree.isExpanded(at), hidden = m_tree.isRowHidden(at.row(), above);
                if (open || hidden)
                    m_states.emplace_back(inside, ItemState{hidden, open, false});
                for (int c = 0; c < inside->childCount(); ++c)
                    pending.emplace_back(inside->child(c), model->index(c, 0, at), at);
            }
        }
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
        const bool indexed = m_indexValid && !m_filterActive && top && top->getNode() == start;
        std::vector<NodeChangeJournal::Change> changed;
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
