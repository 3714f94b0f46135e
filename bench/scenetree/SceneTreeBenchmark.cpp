// The scene tree widget on a scene of 100,000 nodes (SCENE holding groups of leaf nodes, every node
// named), beside a bare QTreeWidget filled with the same names in the same nesting, in one run:
//   open      the widget is built and shown (the scene tree builds its items from the model),
//   expand    every child of SCENE is expanded, so every row becomes visible, and painted,
//   select    a selection made elsewhere reaches the tree (the scene tree: a model event of kind 2,
//             which selects the item of a node deep in the scene and opens its ancestors; the bare
//             widget: the same item selected and its ancestors opened), and painted,
//   change    a content event after one node was renamed (the scene tree only).
// Goal: the scene tree within 3x of the bare widget in each phase.
// Each widget is measured in several rounds, alternating, and the best time of each phase is printed.
//   SceneTreeBenchmark [groups] [leaves per group] [rounds]   (default 100 x 999 x 3: 100,000 nodes)

#include "EventSystem.h"
#include "ModelEvent.h"
#include "OSGGroup.h"
#include "OSGInit.h"
#include "OSGModel.h"
#include "OSGName.h"
#include "OSGTreeViewWithoutCores.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

OSG::NodeRecPtr namedGroup(const std::string& name)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(OSG::Group::create());
    OSG::setName(node, name);
    return node;
}

struct Figures
{
    double open = 0, expand = 0, select = 0, change = 0;

    // The best of each phase over several rounds.
    void keepBest(const Figures& round, bool first)
    {
        auto best = [first](double& kept, double now) { kept = first ? now : std::min(kept, now); };
        best(open, round.open);
        best(expand, round.expand);
        best(select, round.select);
        best(change, round.change);
    }
};

Figures sceneTree(IOSGModel& model, const std::shared_ptr<IOSGModel>& shared, OSG::Node* target)
{
    Figures figures;
    OSGTreeViewWithoutCores tree(nullptr, nullptr, nullptr);
    tree.resize(600, 900);
    figures.open = milliseconds([&] {
        tree.setModel(shared);
        tree.show();
    });
    QTreeWidgetItem* sceneItem = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it && !sceneItem; ++it)
        if (auto* item = dynamic_cast<OSGTreeViewItem*>(*it); item && item->getNode() == model.getSceneNode())
            sceneItem = item;
    figures.expand = milliseconds([&] {
        sceneItem->setExpanded(true);
        for (int i = 0; i < sceneItem->childCount(); ++i)
            sceneItem->child(i)->setExpanded(true);
    });
    SetOfNodes selection;
    selection.insert(target);
    model.setSelectedNodes(selection);
    figures.select = milliseconds([&] {
        ModelEvent event = ModelEvent::initKind2();
        tree.handleEvent(event);
    });
    OSG::setName(target, OSG::getName(target) == std::string("renamed") ? "again" : "renamed");
    figures.change = milliseconds([&] {
        ModelEvent event = ModelEvent::initKind0(0);
        tree.handleEvent(event);
    });
    return figures;
}

Figures bareTree(OSG::Node* root, OSG::Node* sceneNode, OSG::Node* target)
{
    Figures figures;
    QTreeWidget tree;
    tree.resize(600, 900);
    QTreeWidgetItem* sceneItem = nullptr;
    QTreeWidgetItem* targetItem = nullptr;
    figures.open = milliseconds([&] {
        std::function<void(OSG::Node*, QTreeWidgetItem*)> add = [&](OSG::Node* node, QTreeWidgetItem* parent) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
            const char* name = OSG::getName(node);
            item->setText(0, QStringLiteral("[Group] ") + QString::fromUtf8(name ? name : " NoName"));
            if (node == sceneNode)
                sceneItem = item;
            if (node == target)
                targetItem = item;
            for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
                add(node->getChild(i), item);
        };
        add(root, nullptr);
        tree.show();
    });
    figures.expand = milliseconds([&] {
        sceneItem->setExpanded(true);
        for (int i = 0; i < sceneItem->childCount(); ++i)
            sceneItem->child(i)->setExpanded(true);
    });
    figures.select = milliseconds([&] {
        tree.clearSelection();
        targetItem->setSelected(true);
        for (QTreeWidgetItem* up = targetItem->parent(); up; up = up->parent())
            up->setExpanded(true);
    });
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int groups = argc > 1 ? std::atoi(argv[1]) : 100;
    const int leaves = argc > 2 ? std::atoi(argv[2]) : 999;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    OSG::osgInit(0, nullptr);
    {
        EventSystem events;
        std::shared_ptr<IOSGModel> model = OSGModel::create(nullptr, &events, "bench", boost::uuids::uuid{});
        OSG::Node* scene = model->getSceneNode();
        OSG::NodeRecPtr target;
        for (int g = 0; g < groups; ++g) {
            OSG::NodeRecPtr group = namedGroup("group" + std::to_string(g));
            for (int l = 0; l < leaves; ++l)
                group->addChild(namedGroup("node" + std::to_string(g) + "_" + std::to_string(l)));
            scene->addChild(group);
        }
        target = scene->getChild(scene->getNChildren() * 2 / 3)->getChild(leaves / 2);
        std::printf("%d nodes below SCENE\n", groups * (leaves + 1));

        // Rounds alternate between the two widgets, so neither pays alone for the heap's first growth.
        Figures ours, bare;
        for (int round = 0; round < rounds; ++round) {
            ours.keepBest(sceneTree(*model, model, target), round == 0);
            bare.keepBest(bareTree(model->getRootNode(), scene, target), round == 0);
        }
        std::printf("best of %d rounds each\n", rounds);
        auto row = [](const char* what, double mine, double theirs) {
            std::printf("%-8s scene tree %9.1f ms   bare QTreeWidget %9.1f ms   ratio %5.2f\n", what, mine, theirs,
                        theirs > 0 ? mine / theirs : 0.0);
        };
        row("open", ours.open, bare.open);
        row("expand", ours.expand, bare.expand);
        row("select", ours.select, bare.select);
        std::printf("%-8s scene tree %9.1f ms   (a content event after one rename)\n", "change", ours.change);
    }
    OSG::osgExit();
    return 0;
}
