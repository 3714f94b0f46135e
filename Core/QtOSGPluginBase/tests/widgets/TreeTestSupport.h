#pragma once
// A scene tree widget on a model, shown on the display, and a text picture of its items.

#include "ModelTestSupport.h"
#include "OSGTreeViewWithoutCores.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace TreeTest {

// One line per item, indented by depth.
inline std::string picture(QTreeWidget& tree)
{
    std::string text;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        text += std::string(2 * depth, ' ') + (*it)->text(0).toStdString() + "\n";
    }
    return text;
}

// The first item whose node is `node`, or null.
inline OSGTreeViewItem* itemOf(QTreeWidget& tree, OSG::Node* node)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (auto* item = dynamic_cast<OSGTreeViewItem*>(*it); item && item->getNode() == node)
            return item;
    return nullptr;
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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }
    // Tells the views that the content changed, as a command does.
    void contentChanged()
    {
        ModelEvent event = ModelEvent::initKind0(0);
        model->sendModelEvent(event);
    }
    void select(std::initializer_list<OSG::Node*> nodes)
    {
        SetOfNodes set;
        for (OSG::Node* node : nodes)
            set.insert(node);
        model->setSelectedNodes(set);
        ModelEvent event = ModelEvent::initKind2();
        model->sendModelEvent(event);
    }
    OSGTreeViewItem* item(OSG::Node* node) { return itemOf(*tree, node); }
    QPoint centre(QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); }

    OSG::NodeRecPtr scene;
    std::unique_ptr<OSGTreeViewWithoutCores> tree;
};

} // namespace TreeTest
