#pragma once
// A scene tree widget on a model, shown on the display, and a text picture of its items.

#include "ModelTestSupport.h"
#include "OSGTreeViewWithoutCores.h"
#include "SlowMachine.h"
#include "TreePicture.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace TreeTest {

// The first item whose node is `node`, or null.
inline OSGTreeViewItem* itemOf(QTreeWidget& tree, OSG::Node* node)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (auto* item = dynamic_cast<OSGTreeViewItem*>(*it); item && item->getNode() == node)
            return item;
    return nullptr;
}

// Tells the views that the model's content changed, as a command does.
inline void contentChanged(IOSGModel& model)
{
    ModelEvent event = ModelEvent::initKind0(0);
    model.sendModelEvent(event);
}

// Puts the nodes into the model's selection and tells the views, as picking in the viewer does.
inline void select(IOSGModel& model, std::initializer_list<OSG::Node*> nodes)
{
    SetOfNodes set;
    for (OSG::Node* node : nodes)
        set.insert(node);
    model.setSelectedNodes(set);
    ModelEvent event = ModelEvent::initKind2();
    model.sendModelEvent(event);
}

// Drags the tree's selected items onto the point in its viewport, as a drag ends: it enters, moves
// to the place and drops there. The drop action the tree chose.
inline Qt::DropAction dropSelection(QTreeWidget& tree, QPoint at)
{
    std::unique_ptr<QMimeData> data(tree.model()->mimeData(tree.selectionModel()->selectedIndexes()));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    QDropEvent event(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
    return event.dropAction();
}

class TreeFixture : public ModelTest::ModelFixture
{
protected:
    TreeFixture()
    {
        scene = model->getSceneNode();
        tree = std::make_unique<OSGTreeViewWithoutCores>(kernel(), nullptr, model);
        tree->resize(500, 700);
        tree->show();
        QApplication::setActiveWindow(tree.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get(), VyrTest::WindowWaitMilliseconds));
    }
    void contentChanged() { TreeTest::contentChanged(*model); }
    void select(std::initializer_list<OSG::Node*> nodes) { TreeTest::select(*model, nodes); }
    OSGTreeViewItem* item(OSG::Node* node) { return itemOf(*tree, node); }
    QPoint centre(QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); }

    OSG::NodeRecPtr scene;
    std::unique_ptr<OSGTreeViewWithoutCores> tree;
};

} // namespace TreeTest
