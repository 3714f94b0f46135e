#pragma once
// The scene tree's items during one refresh: the items taken out of the tree, put back where their
// nodes went, and the helpers that walk items.

#include "OSGTreeViewWithoutCores.h"

#include <QAbstractItemModel>

#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TreeSync {

inline bool isInside(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (; item; item = item->parent())
        if (item == ancestor)
            return true;
    return false;
}

// The items of a subtree, its top first.
inline std::vector<QTreeWidgetItem*> subtreeItems(QTreeWidgetItem* top)
{
    std::vector<QTreeWidgetItem*> items{top};
    for (std::size_t i = 0; i < items.size(); ++i)
        for (int c = 0; c < items[i]->childCount(); ++c)
            items.push_back(items[i]->child(c));
    return items;
}

} // namespace TreeSync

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
        if (m_tree.m_editing && TreeSync::isInside(m_tree.m_editItem, item))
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
