#pragma once
// What an action bound to one clicked tree item receives before it is shown or triggered: the tree,
// the item and the item's node, so its slot knows what it works on.

#include <QAction>

template <class ItemT, class NodePtrT>
class OpenSGDataSingleSelection
{
public:
    OpenSGDataSingleSelection() = default;
    OpenSGDataSingleSelection(QWidget* widget, ItemT* item, NodePtrT node)
        : widget(widget)
        , item(item)
        , node(std::move(node))
    {}
    virtual ~OpenSGDataSingleSelection() = default;

    QWidget* widget = nullptr;
    ItemT* item = nullptr;
    NodePtrT node;
};

// An action that carries such a record. Item-bound actions of the tree must be of this kind.
template <class DataT>
class ActionWithDataSingleSelection : public QAction
{
public:
    using QAction::QAction;

    virtual void setSelectionData(const DataT& data) { m_data = data; }
    const DataT& getSelectionData() const { return m_data; }

private:
    DataT m_data;
};
