// The filtered scene tree keeping in step with its model. Its items are those of the matching nodes,
// each under the item of its nearest matching ancestor; its index holds every node of the shown scene,
// matching or not, with the children it had at the last refresh. So a content change looks only at
// what the change list names: the items of a subtree that went, came or moved are taken out and put in
// again under the item of the nearest matching ancestor of where it is now, at the place of its nodes
// in the scene's order, and a node whose text changed gets an item (taking in the items of its
// matching descendants) or gives it up (handing them on). The time grows with what changed and with
// the items among it, not with the scene. What the index cannot account for is mended by a rebuild.

#include "OSGTreeViewSyncItems.h"
#include "OSGTreeViewWithoutCores.h"
#include "ShownChildren.h"

#include <algorithm>
#include <utility>

using namespace TreeSync;

namespace {

// Whether `a` comes before `b` in a depth-first walk of their scene, a node before its descendants.
bool precedes(const OSG::Node* a, const OSG::Node* b)
{
    std::vector<const OSG::Node*> upA, upB;
    for (const OSG::Node* node = a; node; node = node->getParent())
        upA.push_back(node);
    for (const OSG::Node* node = b; node; node = node->getParent())
        upB.push_back(node);
    if (a == b || upA.back() != upB.back())
        return false;
    // From the top down to the last node both lie under.
    auto downA = upA.rbegin(), downB = upB.rbegin();
    while (downA + 1 != upA.rend() && downB + 1 != upB.rend() && downA[1] == downB[1]) {
        ++downA;
        ++downB;
    }
    if (downA + 1 == upA.rend())
        return true; // a is an ancestor of b
    if (downB + 1 == upB.rend())
        return false;
    // Siblings under the common ancestor, searched from both ends at once.
    const OSG::Node *childA = downA[1], *childB = downB[1];
    const OSG::MFUnrecChildNodePtr& children = *(*downA)->getMFChildren();
    OSG::Node* const* list = children.size() ? &*children.begin() : nullptr;
    for (std::size_t front = 0, back = children.size(); front < back;) {
        const OSG::Node* early = list[front++];
        if (early == childA || early == childB)
            return early == childA;
        if (front == back)
            break;
        const OSG::Node* late = list[--back];
        if (late == childA || late == childB)
            return late == childB;
    }
    return false;
}

bool isBelow(const OSG::Node* node, const OSG::Node* ancestor)
{
    for (node = node->getParent(); node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

OSG::Node* nodeOf(QTreeWidgetItem* item)
{
    auto* own = dynamic_cast<OSGTreeViewItem*>(item);
    return own ? own->getNode().get() : nullptr;
}

// The row under `host` where the items of the node's subtree go: after the items of the nodes before
// it in the scene's order. -1 for a row that is none of ours.
int rowFor(QTreeWidgetItem* host, const OSG::Node* node)
{
    int low = 0, high = host->childCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const OSG::Node* there = nodeOf(host->child(middle));
        if (!there)
            return -1;
        if (precedes(there, node))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t depthOf(const OSG::Node* node)
{
    std::size_t depth = 0;
    for (; node; node = node->getParent())
        ++depth;
    return depth;
}

} // namespace

bool OSGTreeViewWithoutCores::syncFilteredNodes(const std::vector<NodeChangeJournal::Change>& changed)
{
    Sync sync(*this);
    // The children that went from and came to the nodes shown at the last refresh.
    std::vector<OSG::Node*> departed;
    std::vector<std::pair<OSG::Node*, OSG::Node*>> arrivals; // parent, child
    for (const NodeChangeJournal::Change& change : changed) {
        auto found = m_items.find(change.node.get());
        if (found == m_items.end() || !(change.fields & OSG::Node::ChildrenFieldMask))
            continue;
        NodeEntry& entry = found->second;
        if (!entry.children)
            entry.children = std::make_unique<ShownChildren>();
        ChildrenChange children;
        if (!followChildren(change.node, *entry.children, children))
            continue;
        for (const auto& [index, child] : children.leaving)
            departed.push_back(child);
        for (const auto& [index, child] : children.arriving)
            arrivals.emplace_back(change.node.get(), child);
    }

    // Every item of what went is taken out first, so that each can go back wherever its node is now.
    // The deepest first: an item is taken out while the view still shows it, so the open items inside
    // it are known.
    std::vector<std::pair<int, OSGTreeViewItem*>> leaving; // depth, item
    for (OSG::Node* node : departed)
        departingItems(node, leaving);
    std::sort(leaving.begin(), leaving.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::unordered_set<const OSGTreeViewItem*> takenOut;
    for (const auto& [depth, item] : leaving) {
        if (!takenOut.insert(item).second)
            continue;
        if (item->treeWidget() != this)
            return false;
        QTreeWidgetItem* holder = item->parent() ? item->parent() : invisibleRootItem();
        if (!sync.takeOut(holder, holder->indexOfChild(item), item->getNode()))
            return false;
    }

    // Then what came, the shallowest first: a subtree's items are in place before what came into it.
    std::vector<std::pair<std::size_t, std::size_t>> order; // depth, arrival
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        order.emplace_back(depthOf(arrivals[i].second), i);
    std::sort(order.begin(), order.end());
    std::unordered_set<const OSG::Node*> placed;
    for (const auto& [depth, i] : order) {
        const auto& [parent, child] = arrivals[i];
        QTreeWidgetItem* host = nullptr;
        if (!hostOf(parent, host))
            return false;
        if (!host)
            continue; // it came into a part that is not shown
        QList<QTreeWidgetItem*> tops;
        if (!buildFilteredSubtree(child, nullptr, tops, &sync, &placed))
            return false;
        if (tops.isEmpty())
            continue;
        const int row = rowFor(host, child);
        if (row < 0)
            return false;
        host->insertChildren(row, tops);
    }

    // What went and did not come back leaves the index; its items go with the sync.
    for (OSG::Node* node : departed)
        forgetShown(node, placed);

    for (const NodeChangeJournal::Change& change : changed)
        if (change.fields & (OSG::Node::CoreFieldMask | OSG::Node::TravMaskFieldMask | OSG::Node::AttachmentsFieldMask))
            if (!followFilteredLook(change.node, sync))
                return false;
    sync.restoreStates();
    return true;
}

void OSGTreeViewWithoutCores::departingItems(OSG::Node* start, std::vector<std::pair<int, OSGTreeViewItem*>>& items)
{
    std::vector<OSG::Node*> pending{start};
    while (!pending.empty()) {
        OSG::Node* node = pending.back();
        pending.pop_back();
        auto found = m_items.find(node);
        if (found == m_items.end())
            continue;
        if (OSGTreeViewItem* item = found->second.item) {
            int depth = 0;
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
                ++depth;
            items.emplace_back(depth, item);
            continue;
        }
        if (found->second.children)
            pending.insert(pending.end(), found->second.children->begin(), found->second.children->end());
    }
}

bool OSGTreeViewWithoutCores::takeBackFiltered(OSG::Node* start, Sync& sync,
                                               std::unordered_set<const OSG::Node*>& placed,
                                               QList<QTreeWidgetItem*>& tops)
{
    // A node shown before: its subtree's items were taken out when it went (those that came into it
    // are placed on their own), unless they are in place again already.
    std::vector<OSG::Node*> pending{start};
    while (!pending.empty()) {
        OSG::Node* node = pending.back();
        pending.pop_back();
        auto found = m_items.find(node);
        if (found == m_items.end() || !placed.insert(node).second)
            continue;
        if (found->second.item) {
            OSGTreeViewItem* item = sync.takeBack(node);
            if (item != found->second.item)
                return false;
            tops.append(item);
            continue;
        }
        if (const ShownChildren* children = found->second.children.get())
            pending.insert(pending.end(), children->rbegin(), children->rend());
    }
    return true;
}

void OSGTreeViewWithoutCores::forgetShown(OSG::Node* start, const std::unordered_set<const OSG::Node*>& placed)
{
    std::vector<OSG::Node*> pending{start};
    while (!pending.empty()) {
        OSG::Node* node = pending.back();
        pending.pop_back();
        auto found = m_items.find(node);
        if (found == m_items.end() || placed.count(node))
            continue;
        if (found->second.children)
            pending.insert(pending.end(), found->second.children->begin(), found->second.children->end());
        m_items.erase(found);
    }
}

bool OSGTreeViewWithoutCores::followFilteredLook(OSG::Node* node, Sync& sync)
{
    auto found = m_items.find(node);
    if (found == m_items.end())
        return true;
    NodeEntry& entry = found->second;
    const bool matches = matchesFilter(node);
    if (entry.item && matches) {
        applyNodeLook(entry.item, node, true);
        return true;
    }
    if (!entry.item && !matches)
        return true;
    if (entry.item) {
        // Its items go where it was, to the item of its nearest matching ancestor.
        OSGTreeViewItem* item = entry.item;
        if (item->treeWidget() != this)
            return false;
        QTreeWidgetItem* holder = item->parent() ? item->parent() : invisibleRootItem();
        const int row = holder->indexOfChild(item);
        if (!sync.takeOut(holder, row, node))
            return false;
        entry.item = nullptr;
        holder->insertChildren(row, item->takeChildren());
        return true;
    }
    // It takes in the items of its matching descendants: those next to its place under its host.
    QTreeWidgetItem* host = nullptr;
    if (!hostOf(node, host))
        return false;
    if (!host)
        return true;
    const int row = rowFor(host, node);
    if (row < 0)
        return false;
    int end = row;
    while (end < host->childCount() && nodeOf(host->child(end)) && isBelow(nodeOf(host->child(end)), node))
        ++end;
    std::vector<OSG::Node*> inside;
    for (int i = end; i-- > row;) {
        inside.push_back(nodeOf(host->child(i)));
        if (!sync.takeOut(host, i, inside.back()))
            return false;
    }
    OSGTreeViewItem* item = createItemForNode(node, nullptr);
    item->setNode(node);
    entry.item = item;
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        item->addChild(sync.takeBack(*it));
    host->insertChild(row, item);
    return true;
}

bool OSGTreeViewWithoutCores::hostOf(OSG::Node* node, QTreeWidgetItem*& host)
{
    host = nullptr;
    QTreeWidgetItem* nearest = nullptr;
    bool known = true;
    for (OSG::Node* up = node; up; up = up->getParent()) {
        auto found = m_items.find(up);
        known = known && found != m_items.end();
        if (!nearest && known && found->second.item)
            nearest = found->second.item;
        if (up == m_filteredStart) {
            host = nearest ? nearest : invisibleRootItem();
            return known;
        }
    }
    return true;
}
