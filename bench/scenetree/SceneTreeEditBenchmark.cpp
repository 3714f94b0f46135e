// The scene tree following edits, as the viewer's panel shows it (FILE_ROOT on top, SCENE open), on a
// balanced scene (ten children per node) and a flat one (every node a child of SCENE), each of about
// 1,000 and 100,000 nodes, without and with a filter set (the filter "1$" keeps the nodes whose names
// end in 1, a tenth of them, the node the steps work on among them). Each step is a command on the
// model, whose model events the tree follows:
//   delete     an early child (the second) of a node at the bottom of the scene, out of the selection,
//   undo       of that delete,
//   move       the same child to the end of another node, and its undo,
//   rename     of the same child, and its undo (with the filter, the child stops matching and matches
//              again),
//   select     a selection change (another single node),
//   other      a rename in another model on the same event system.
// Three figures per step: "tree" is the time the tree spends on the step's model events, "step" the
// whole command with them (the model's own work included), and "shown" adds what Qt does after it
// (the view's layout of the rows, and painting). Beside the flat scene of 100,000 nodes a bare
// QTreeWidget shows Qt's own cost of one row removed from a node whose 100,000 rows are shown.
// Goal: "tree" within 5 ms at 100,000 nodes and within 3x the same step at 1,000 nodes; with the
// filter, "tree" within 20 ms at 100,000 nodes.
// Each figure is the median of several rounds.
//   SceneTreeEditBenchmark [rounds] [balanced|flat] [plain|filtered]
//                          (default 15 rounds, both scenes, both trees)

#include "EventHandler.h"
#include "EventSystem.h"
#include "NodeDeleteSubtree.h"
#include "NodeRename.h"
#include "NodeReparent.h"
#include "OSGGroup.h"
#include "OSGInit.h"
#include "OSGModel.h"
#include "OSGName.h"
#include "OSGTreeViewWithoutCores.h"
#include "SelectedNodesSet.h"

#include <QApplication>
#include <QTreeWidget>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

OSG::NodeRecPtr namedGroup(const std::string& name)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(OSG::Group::create());
    OSG::setName(node, name);
    return node;
}

// Ten children per node, `depth` levels below `parent`; the nodes of the last level are leaves.
void addBalanced(OSG::Node* parent, int depth, const std::string& prefix)
{
    for (int i = 0; i < 10; ++i) {
        OSG::NodeRecPtr child = namedGroup(prefix + "_" + std::to_string(i));
        parent->addChild(child);
        if (depth > 1)
            addBalanced(child, depth - 1, prefix + "_" + std::to_string(i));
    }
}

// The node whose children the steps work on, and the place of its first child that is scene content
// (SCENE's first children are the layout's BEACONS and CAMERAS).
struct Place
{
    OSG::Node* parent;
    OSG::UInt32 first;
    OSG::Node* child(OSG::UInt32 i) const { return parent->getChild(first + i); }
};

Place fillScene(IOSGModel& model, bool flat, int nodes)
{
    OSG::Node* scene = model.getSceneNode();
    const OSG::UInt32 layout = scene->getNChildren();
    if (flat) {
        for (int i = 0; i < nodes; ++i)
            scene->addChild(namedGroup("node" + std::to_string(i)));
        return {scene, layout};
    }
    int depth = 1;
    for (int total = 10; total * 10 <= nodes + nodes / 10; total *= 10)
        ++depth;
    addBalanced(scene, depth, "n");
    OSG::Node* bottom = scene->getChild(layout);
    while (bottom->getChild(0)->getNChildren() > 0)
        bottom = bottom->getChild(0);
    return {bottom, 0};
}

// Hands the model events on to the tree, as the kernel's event system does for a registered tree,
// and adds up the time the tree takes.
class ToTree : public EventHandler
{
public:
    ToTree(EventSystem* events, OSGTreeViewWithoutCores& tree)
        : EventHandler(events, "ToTree", EventType::Model)
        , m_tree(tree)
    {}
    bool handleEvent(Event& event) override
    {
        const auto start = Clock::now();
        const bool handled = m_tree.handleEvent(event);
        spent += since(start);
        return handled;
    }
    double spent = 0;

private:
    OSGTreeViewWithoutCores& m_tree;
};

struct Figure
{
    std::vector<double> tree, step, shown;
};
using Figures = std::map<std::string, Figure>;
const char* const stepNames[] = {"delete", "undo", "move", "undo", "rename", "undo", "select", "other"};

// One round of every step; the figures go to `figures` under "<step index> <name>".
void runRound(IOSGModel& model, const Place& place, IOSGModel& other, const Place& otherPlace, ToTree& tree,
              Figures& figures)
{
    IOSGModel* m = &model;
    OSG::Node* parent = place.parent;
    OSG::NodeRecPtr target = place.child(1);
    OSG::NodeRecPtr destination = parent->getChild(parent->getNChildren() - 1);
    OSG::NodeRecPtr otherNode = otherPlace.child(1);
    QUndoStack* stack = model.getUndoStack();
    const std::function<void()> steps[] = {
        [&] { MODCMD::executeNodeDeleteSubtree(m, parent, target); },
        [&] { stack->undo(); },
        [&] { MODCMD::executeNodeReparent(m, destination, {target}); },
        [&] { stack->undo(); },
        [&] { MODCMD::executeNodeRename(m, target, "renamed"); },
        [&] { stack->undo(); },
        [&] {
            SetOfNodes selection;
            SetOfNodes now = model.getSelectedNodes();
            selection.insert(place.child(now.find(place.child(3)) != now.end() ? 4 : 3));
            MODCMD::executeSelectedNodesSet(m, selection);
        },
        [&] { MODCMD::executeNodeRename(&other, otherNode, OSG::getName(otherNode) == std::string("a") ? "b" : "a"); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        QApplication::processEvents();
        tree.spent = 0;
        const auto start = Clock::now();
        steps[i]();
        const double step = since(start);
        QApplication::processEvents();
        Figure& figure = figures[std::to_string(i) + " " + stepNames[i]];
        figure.tree.push_back(tree.spent);
        figure.step.push_back(step);
        figure.shown.push_back(since(start));
    }
}

// A model with its tree, and another model on the same event system.
struct Setup
{
    std::unique_ptr<EventSystem> events = std::make_unique<EventSystem>();
    std::shared_ptr<IOSGModel> model, other;
    Place place{nullptr, 0}, otherPlace{nullptr, 0};
    std::unique_ptr<OSGTreeViewWithoutCores> tree;
    std::unique_ptr<ToTree> forward;

    void round(Figures& figures) { runRound(*model, place, *other, otherPlace, *forward, figures); }
};

std::unique_ptr<Setup> makeSetup(bool flat, int nodes, const QString& filter)
{
    auto made = std::make_unique<Setup>();
    Setup& setup = *made;
    setup.model = OSGModel::create(nullptr, setup.events.get(), "bench", boost::uuids::uuid{});
    setup.other = OSGModel::create(nullptr, setup.events.get(), "other", boost::uuids::uuid{});
    setup.place = fillScene(*setup.model, flat, nodes);
    setup.otherPlace = fillScene(*setup.other, flat, nodes);
    // As the viewer's panel shows it.
    setup.tree = std::make_unique<OSGTreeViewWithoutCores>(nullptr, nullptr, setup.model);
    setup.tree->setFileRootOnly(true);
    setup.tree->setExpandScene(true);
    if (!filter.isEmpty())
        setup.tree->setFilter(filter);
    setup.tree->resize(600, 900);
    setup.tree->show();
    setup.forward = std::make_unique<ToTree>(setup.events.get(), *setup.tree);
    // Selected, so the edited node's parent is open and every step changes rows on screen.
    SetOfNodes selection;
    selection.insert(setup.place.child(3));
    MODCMD::executeSelectedNodesSet(setup.model.get(), selection);
    setup.model->getUndoStack()->clear();
    QApplication::processEvents();
    return made;
}

// Qt's own cost of removing one row of 100,000 shown ones and putting it back.
std::pair<double, double> bareRowChange(int rows, int rounds)
{
    QTreeWidget bare;
    bare.setUniformRowHeights(true);
    bare.resize(600, 900);
    auto* top = new QTreeWidgetItem(&bare);
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < rows; ++i)
        children.append(new QTreeWidgetItem(QStringList(QString("[Group] node%1").arg(i))));
    top->addChildren(children);
    bare.show();
    top->setExpanded(true);
    QApplication::processEvents();
    std::vector<double> removals, insertions;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        QTreeWidgetItem* taken = top->takeChild(1);
        QApplication::processEvents();
        removals.push_back(since(start));
        start = Clock::now();
        top->insertChild(1, taken);
        QApplication::processEvents();
        insertions.push_back(since(start));
    }
    return {median(removals), median(insertions)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    OSG::osgInit(0, nullptr);
    {
        const int sizes[] = {1000, 100000};
        const std::string onlyScene = argc > 2 ? argv[2] : "";
        const std::string onlyTree = argc > 3 ? argv[3] : "";
        for (const bool filtered : {false, true})
            for (const bool flat : {false, true}) {
                if ((!onlyScene.empty() && onlyScene != (flat ? "flat" : "balanced"))
                    || (!onlyTree.empty() && onlyTree != (filtered ? "filtered" : "plain")))
                    continue;
                const QString filter = filtered ? "1$" : "";
                // Rounds alternate between the sizes, so both see the same load of the machine.
                std::unique_ptr<Setup> small = makeSetup(flat, sizes[0], filter);
                std::unique_ptr<Setup> large = makeSetup(flat, sizes[1], filter);
                Figures smallFigures, largeFigures;
                for (int round = 0; round < rounds; ++round) {
                    small->round(smallFigures);
                    large->round(largeFigures);
                }
                std::printf("%s scene%s, median of %d rounds (ms)\n", flat ? "flat" : "balanced",
                            filtered ? ", filter \"1$\"" : "", rounds);
                std::printf("  %-7s %8s %9s %6s  %8s %9s %6s  %8s %9s %6s\n", "", "tree 1k", "tree 100k", "ratio",
                            "step 1k", "step 100k", "ratio", "shown 1k", "shown 100k", "ratio");
                bool met = true;
                for (const auto& [key, large] : largeFigures) {
                    const Figure& small = smallFigures[key];
                    const double t1 = median(small.tree), t2 = median(large.tree);
                    met = met && (filtered ? t2 <= 20 : t2 <= 5 && t2 <= 3 * t1);
                    std::printf("  %-7s", key.substr(2).c_str());
                    for (auto figure : {&Figure::tree, &Figure::step, &Figure::shown}) {
                        const double a = median(small.*figure), b = median(large.*figure);
                        std::printf(" %8.3f %9.3f %6.2f ", a, b, b / std::max(a, 1e-3));
                    }
                    std::printf("\n");
                }
                std::printf("  goal (tree within %s): %s\n", filtered ? "20 ms at 100k" : "5 ms and 3x at 1k",
                            met ? "met" : "NOT met");
            }
        const auto [removal, insertion] = bareRowChange(sizes[1], rounds);
        std::printf("bare QTreeWidget, one row of %d shown rows: removed %.3f ms, put back %.3f ms\n", sizes[1],
                    removal, insertion);
    }
    OSG::osgExit();
    return 0;
}
