// The scene tree on a display: the texts and icons of its items, how it follows model events without
// rebuilding what did not change (one row signal per node that came, went or moved, the same picture
// as a tree built anew after any sequence of edits), the selection in both directions, and the
// filter.

#include "TreeTestSupport.h"

#include "LogCapture.h"
#include "NodeDeleteSubtree.h"
#include "NodeRename.h"
#include "NodeReparent.h"
#include "OSGComponentTransform.h"
#include "OSGFilenameAttachment.h"
#include "OSGPointLight.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "SelectedNodesSet.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <functional>
#include <random>

namespace {

using ModelTest::makeNamedGroup;
using TreeTest::TreeFixture;

class OSGTreeView : public TreeFixture
{};

TEST_F(OSGTreeView, ItemsShowTypeNameAndFileWithTheirTypesIcon)
{
    OSG::NodeRecPtr unnamed = OSG::Node::create();
    unnamed->setCore(OSG::GroupRecPtr(OSG::Group::create()));
    scene->addChild(unnamed);
    OSG::NodeRecPtr car = OSGTest::makeNode(OSG::TransformRecPtr(OSG::Transform::create()), "car", scene);
    OSG::FilenameAttachmentRecPtr file = OSG::FilenameAttachment::create();
    file->setFilename("car.osb");
    car->addAttachment(file);
    OSG::NodeRecPtr moving =
        OSGTest::makeNode(OSG::ComponentTransformRecPtr(OSG::ComponentTransform::create()), "moving", scene);
    OSG::NodeRecPtr other = makeNamedGroup("other", scene);
    OSG::NodeRecPtr coreless = OSG::Node::create();
    scene->addChild(coreless);
    contentChanged();

    EXPECT_EQ(item(unnamed)->text(0), "[Group]  NoName");
    EXPECT_EQ(item(car)->text(0), "[Transform] car (car.osb)");
    EXPECT_EQ(item(moving)->text(0), "[ComponentTransform] moving");
    EXPECT_EQ(item(coreless)->text(0), "[Error: Invalid core.]  NoName");
    // The icon goes by the exact type name: a component transform gets the fallback icon.
    const qint64 groupIcon = item(unnamed)->icon(0).cacheKey();
    EXPECT_EQ(item(other)->icon(0).cacheKey(), groupIcon);
    EXPECT_NE(item(car)->icon(0).cacheKey(), groupIcon);
    EXPECT_NE(item(moving)->icon(0).cacheKey(), item(car)->icon(0).cacheKey());
    EXPECT_EQ(item(moving)->icon(0).cacheKey(), item(coreless)->icon(0).cacheKey());

    // The whole layout from ROOT, or FILE_ROOT alone.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "[Group] ROOT");
    tree->setFileRootOnly(true);
    tree->refreshTreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "[Group] FILE_ROOT");
    EXPECT_EQ(tree->headerItem()->text(0), "Scene Graph");
}

TEST_F(OSGTreeView, FollowsContentChangesTouchingOnlyWhatChanged)
{
    OSG::NodeRecPtr a = makeNamedGroup("a", scene);
    OSG::NodeRecPtr b = makeNamedGroup("b", scene);
    OSG::NodeRecPtr inner = makeNamedGroup("inner", b);
    makeNamedGroup("leaf", inner);
    contentChanged();
    OSGTreeViewItem* itemA = item(a);
    OSGTreeViewItem* itemB = item(b);
    item(b)->setExpanded(true);
    item(inner)->setExpanded(true);

    // A rename through its command: the same items stay, one text changes.
    MODCMD::executeNodeRename(model.get(), a, "renamed");
    EXPECT_EQ(item(a), itemA);
    EXPECT_EQ(item(b), itemB);
    EXPECT_EQ(itemA->text(0), "[Group] renamed");
    EXPECT_TRUE(itemB->isExpanded());

    // Hidden from every pipeline: gray; shown again: back to the default colour.
    a->setTravMask(0);
    contentChanged();
    EXPECT_EQ(itemA->foreground(0).color(), QColor(Qt::gray));
    a->setTravMask(0xffffffff);
    contentChanged();
    EXPECT_FALSE(itemA->data(0, Qt::ForegroundRole).isValid());

    // A reparent moves the subtree; it stays open under its new parent.
    MODCMD::executeNodeReparent(model.get(), a, {inner});
    EXPECT_EQ(item(inner)->parent(), itemA);
    EXPECT_TRUE(item(inner)->isExpanded());
    EXPECT_EQ(item(b), itemB);
    EXPECT_EQ(itemB->childCount(), 0);
    stack()->undo();
    EXPECT_EQ(item(inner)->parent(), itemB);

    // A model event of another model brings the tree in step too.
    std::shared_ptr<IOSGModel> second = OSGModel::create(kernel()->getPluginFactory(), &events, "second", {});
    OSG::NodeRecPtr late = makeNamedGroup("late", scene);
    ModelEvent event = ModelEvent::initKind0(0);
    second->sendModelEvent(event);
    ASSERT_NE(item(late), nullptr);
    EXPECT_EQ(item(late)->parent(), item(scene));

    // The picture equals that of a tree built afresh.
    OSGTreeViewWithoutCores fresh(kernel(), nullptr, model);
    fresh.show();
    EXPECT_EQ(TreeTest::picture(*tree), TreeTest::picture(fresh));
}

// Counts the item model's row signals, with the parent item and the first and last row of each.
struct RowSignals
{
    explicit RowSignals(QAbstractItemModel* model)
        : removed(model, &QAbstractItemModel::rowsRemoved)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , reset(model, &QAbstractItemModel::modelReset)
    {}
    // "removed <rows> under <parent's text>" and "inserted ..." in the order sent.
    std::vector<std::string> seen()
    {
        std::vector<std::string> lines;
        auto describe = [](const char* what, const QList<QVariant>& args) {
            const auto parent = args[0].value<QModelIndex>();
            return std::string(what) + " " + std::to_string(args[1].toInt()) + "-" + std::to_string(args[2].toInt())
                   + " under " + parent.data().toString().toStdString();
        };
        for (const auto& args : removed)
            lines.push_back(describe("removed", args));
        for (const auto& args : inserted)
            lines.push_back(describe("inserted", args));
        EXPECT_EQ(moved.count() + reset.count(), 0);
        removed.clear();
        inserted.clear();
        return lines;
    }
    QSignalSpy removed, inserted, moved, reset;
};

TEST_F(OSGTreeView, EditsOfAWideNodeSendOneRowSignalPerNode)
{
    OSG::NodeRecPtr wide = makeNamedGroup("wide", scene);
    for (int i = 0; i < 300; ++i)
        makeNamedGroup("n" + std::to_string(i), wide);
    OSG::NodeRecPtr other = makeNamedGroup("other", scene);
    contentChanged();
    auto reference = TreeTest::rebuildingTree(kernel(), model);
    item(wide)->setExpanded(true);
    TreeTest::itemOf(*reference, wide)->setExpanded(true);
    TreeTest::ItemModelCheck check(tree->model());
    RowSignals rows(tree->model());
    OSG::NodeRecPtr early = wide->getChild(1);
    OSGTreeViewItem* wideItem = item(wide);
    auto same = [&]() -> ::testing::AssertionResult {
        const std::string mine = TreeTest::picture(*tree, true), rebuilt = TreeTest::picture(*reference, true);
        if (mine == rebuilt)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << mine << "\nbuilt anew:\n" << rebuilt;
    };

    MODCMD::executeNodeDeleteSubtree(model.get(), wide, early);
    EXPECT_EQ(rows.seen(), (std::vector<std::string>{"removed 1-1 under [Group] wide"}));
    EXPECT_EQ(item(wide), wideItem);
    stack()->undo();
    EXPECT_EQ(rows.seen(), (std::vector<std::string>{"inserted 1-1 under [Group] wide"}));
    EXPECT_EQ(item(early)->parent(), wideItem);
    EXPECT_TRUE(same());

    // A move is one removal and one insertion, however many siblings follow it.
    MODCMD::executeNodeReparent(model.get(), other, {early});
    EXPECT_EQ(rows.seen(),
              (std::vector<std::string>{"removed 1-1 under [Group] wide", "inserted 0-0 under [Group] other"}));
    stack()->undo();
    EXPECT_EQ(rows.seen(),
              (std::vector<std::string>{"removed 0-0 under [Group] other", "inserted 1-1 under [Group] wide"}));
    EXPECT_TRUE(same());

    // Two siblings swapped by hand: one of them moves.
    wide->insertChild(2, wide->getChild(3));
    contentChanged();
    const std::vector<std::string> swap = rows.seen();
    EXPECT_TRUE(
        swap == (std::vector<std::string>{"removed 3-3 under [Group] wide", "inserted 2-2 under [Group] wide"})
        || swap == (std::vector<std::string>{"removed 2-2 under [Group] wide", "inserted 3-3 under [Group] wide"}))
        << swap.size();
    EXPECT_TRUE(same());

    // Names, masks and selections change no rows; model events that change nothing change nothing.
    MODCMD::executeNodeRename(model.get(), early, "renamed");
    early->setTravMask(0);
    select({early});
    contentChanged();
    EXPECT_TRUE(rows.seen().empty());
    EXPECT_TRUE(same());
    EXPECT_EQ(check.broken(), "");
}

// With a filter set, an edit touches the items of what it changed: a node that comes to match takes
// in the items of its matching descendants, one that stops matching hands them on to its nearest
// matching ancestor, a subtree that goes, comes or moves takes its items along; the other items stay.
TEST_F(OSGTreeView, AFilteredTreeTouchesOnlyTheItemsOfWhatChanged)
{
    OSG::NodeRecPtr a = makeNamedGroup("lamp a", scene);
    OSG::NodeRecPtr b = makeNamedGroup("box b", a);
    OSG::NodeRecPtr c = makeNamedGroup("lamp c", b);
    OSG::NodeRecPtr d = makeNamedGroup("box d", scene);
    OSG::NodeRecPtr e = makeNamedGroup("lamp e", d);
    OSG::NodeRecPtr wide = makeNamedGroup("wide", scene);
    for (int i = 0; i < 50; ++i)
        makeNamedGroup("lamp n" + std::to_string(i), wide);
    contentChanged();
    tree->setFilter("lamp");
    auto reference = TreeTest::rebuildingTree(kernel(), model, "lamp");
    item(a)->setExpanded(true);
    TreeTest::itemOf(*reference, a)->setExpanded(true);
    std::vector<OSGTreeViewItem*> wideItems;
    for (OSG::UInt32 i = 0; i < wide->getNChildren(); ++i)
        wideItems.push_back(item(wide->getChild(i)));
    TreeTest::ItemModelCheck check(tree->model());
    RowSignals rows(tree->model());
    auto same = [&]() -> ::testing::AssertionResult {
        const std::string mine = TreeTest::picture(*tree, true), rebuilt = TreeTest::picture(*reference, true);
        if (mine == rebuilt)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << mine << "\nbuilt anew:\n" << rebuilt;
    };
    using Rows = std::vector<std::string>;

    MODCMD::executeNodeRename(model.get(), b, "lamp b");
    EXPECT_EQ(rows.seen(), (Rows{"removed 0-0 under [Group] lamp a", "inserted 0-0 under [Group] lamp a"}));
    EXPECT_EQ(item(c)->parent(), item(b));
    EXPECT_TRUE(same());
    MODCMD::executeNodeRename(model.get(), a, "plain a");
    EXPECT_EQ(rows.seen(), (Rows{"removed 0-0 under ", "inserted 0-0 under "}));
    EXPECT_EQ(item(a), nullptr);
    EXPECT_TRUE(same());

    MODCMD::executeNodeDeleteSubtree(model.get(), scene, d);
    EXPECT_EQ(rows.seen(), (Rows{"removed 1-1 under "}));
    stack()->undo();
    EXPECT_EQ(rows.seen(), (Rows{"inserted 1-1 under "}));
    EXPECT_TRUE(same());
    MODCMD::executeNodeReparent(model.get(), b, {e});
    EXPECT_EQ(rows.seen(), (Rows{"removed 1-1 under ", "inserted 1-1 under [Group] lamp b"}));
    stack()->undo();
    EXPECT_EQ(rows.seen(), (Rows{"removed 1-1 under [Group] lamp b", "inserted 1-1 under "}));
    EXPECT_TRUE(same());

    // A match renamed to another match changes its text alone.
    MODCMD::executeNodeRename(model.get(), wide->getChild(7), "lamp seven");
    EXPECT_TRUE(rows.seen().empty());
    EXPECT_EQ(wideItems[7]->text(0), "[Group] lamp seven");
    for (OSG::UInt32 i = 0; i < wide->getNChildren(); ++i)
        EXPECT_EQ(item(wide->getChild(i)), wideItems[i]) << i;
    EXPECT_TRUE(same());
    EXPECT_EQ(check.broken(), "");
}

// The scene graph's changes of another model are no changes of this tree's scene: with a filter set,
// its items stay as they are.
TEST_F(OSGTreeView, AnEditOfAnotherModelLeavesAFilteredTreesItemsAlone)
{
    for (int i = 0; i < 20; ++i)
        makeNamedGroup("lamp " + std::to_string(i), scene);
    contentChanged();
    tree->setFilter("lamp");
    std::shared_ptr<IOSGModel> second = OSGModel::create(kernel()->getPluginFactory(), &events, "second", {});
    OSG::NodeRecPtr other = makeNamedGroup("lamp other", second->getSceneNode());
    auto itemsNow = [&] {
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree.get()); *it; ++it)
            items.push_back(*it);
        return items;
    };
    const std::vector<QTreeWidgetItem*> before = itemsNow();
    ASSERT_EQ(before.size(), 20u);
    RowSignals rows(tree->model());
    QSignalSpy texts(tree->model(), &QAbstractItemModel::dataChanged);

    MODCMD::executeNodeRename(second.get(), other, "lamp renamed");
    MODCMD::executeNodeDeleteSubtree(second.get(), second->getSceneNode(), other);
    second->getUndoStack()->undo();
    EXPECT_TRUE(rows.seen().empty());
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(itemsNow(), before);
}

TEST_F(OSGTreeView, ASelectionChangeTouchesOnlyTheItemsWhoseSelectionChanged)
{
    OSG::NodeRecPtr a = makeNamedGroup("a", scene), b = makeNamedGroup("b", scene), c = makeNamedGroup("c", scene);
    contentChanged();
    select({a, b});
    QSignalSpy changes(tree->selectionModel(), &QItemSelectionModel::selectionChanged);
    select({b, c});
    ASSERT_EQ(changes.count(), 2); // one for the deselected, one for the selected
    auto rowsOf = [](const QItemSelection& selection) {
        std::vector<std::string> texts;
        for (const QModelIndex& index : selection.indexes())
            texts.push_back(index.data().toString().toStdString());
        return texts;
    };
    EXPECT_TRUE(rowsOf(changes[0][0].value<QItemSelection>()).empty());
    EXPECT_EQ(rowsOf(changes[0][1].value<QItemSelection>()), (std::vector<std::string>{"[Group] a"}));
    EXPECT_EQ(rowsOf(changes[1][0].value<QItemSelection>()), (std::vector<std::string>{"[Group] c"}));
    EXPECT_TRUE(rowsOf(changes[1][1].value<QItemSelection>()).empty());
    changes.clear();
    select({b, c});
    EXPECT_EQ(changes.count(), 0);
}

// Random edits of the scene graph made directly (as plug-ins may), with and without commits between
// them, model events of this model and of another one, selections, and items opened and closed by
// hand: after every model event the tree shows what a tree built anew shows, with and without a
// filter.
TEST_F(OSGTreeView, FollowsRandomEditsAsATreeBuiltAnewDoes)
{
    const struct
    {
        const char* name;
        QString filter; // empty: no filter
    } cases[] = {{"unfiltered", ""}, {"filtered", "1|renamed|transform"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(38u);
        auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        OSG::NodeRecPtr top = makeNamedGroup(c.name, scene);
        std::vector<OSG::NodeRecPtr> made; // every node made here, in the scene or not
        for (int i = 0; i < 30; ++i)
            made.push_back(makeNamedGroup("n" + std::to_string(i), i < 3 ? top.get() : made[pick(i)].get()));
        contentChanged();
        if (c.filter.isEmpty())
            tree->clearFilter();
        else
            tree->setFilter(c.filter);
        // As the reference starts: nothing selected or open.
        select({});
        tree->collapseAll();
        auto reference = TreeTest::rebuildingTree(kernel(), model, c.filter);
        TreeTest::ItemModelCheck check(tree->model());
        std::shared_ptr<IOSGModel> second = OSGModel::create(kernel()->getPluginFactory(), &events, "second", {});
        auto anyMade = [&] { return made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))]; };
        VyrTest::LogCapture quiet; // cycles refused by the scene graph are expected
        const std::function<void()> edits[] = {
            [&] { made.push_back(makeNamedGroup("new", anyMade())); },
            [&] {
                OSG::NodeRecPtr parent = anyMade(), child = anyMade();
                parent->insertChild(static_cast<OSG::UInt32>(pick(static_cast<int>(parent->getNChildren()) + 1)),
                                    child);
            },
            [&] {
                OSG::NodeRecPtr node = anyMade();
                if (node->getParent())
                    node->getParent()->subChild(node);
            },
            [&] { top->addChild(anyMade()); },
            [&] { OSG::setName(anyMade(), pick(2) ? "renamed" : "other"); },
            [&] { OSG::clearName(anyMade()); },
            [&] { anyMade()->setCore(pick(2) ? OSG::NodeCoreRecPtr(OSG::Transform::create()) : nullptr); },
            [&] { anyMade()->setTravMask(pick(2) ? 0u : 0xffffffffu); },
            [&] { OSG::commitChanges(); },
            [&] {
                // Opened or closed by hand, in both trees alike.
                const std::vector<OSG::NodeRecPtr> nodes = ModelTest::nodesBelow(model->getRootNode());
                OSG::NodeRecPtr node = nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
                const bool open = pick(2);
                if (QTreeWidgetItem* mine = item(node))
                    mine->setExpanded(open);
                if (QTreeWidgetItem* theirs = TreeTest::itemOf(*reference, node))
                    theirs->setExpanded(open);
            },
        };
        for (int step = 0; step < 400; ++step) {
            for (int n = pick(4); n >= 0; --n)
                edits[static_cast<std::size_t>(pick(static_cast<int>(std::size(edits))))]();
            const int event = pick(4);
            if (event == 0) {
                ModelEvent content = ModelEvent::initKind0(0);
                second->sendModelEvent(content);
            } else if (event == 1) {
                SetOfNodes selection;
                for (int n = pick(3); n > 0; --n)
                    selection.insert(anyMade());
                model->setSelectedNodes(selection);
                ModelEvent selected = ModelEvent::initKind2();
                model->sendModelEvent(selected);
            } else {
                contentChanged();
            }
            ASSERT_EQ(TreeTest::picture(*tree, true), TreeTest::picture(*reference, true)) << "step " << step;
            ASSERT_EQ(check.broken(), "") << "step " << step;
            quiet.clear();
        }
    }
}

TEST_F(OSGTreeView, TreeSelectionBecomesOneCommandAndModelSelectionOpensTheTree)
{
    OSG::NodeRecPtr a = makeNamedGroup("a", scene);
    OSG::NodeRecPtr deep = makeNamedGroup("deep", makeNamedGroup("middle", makeNamedGroup("b", scene)));
    contentChanged();
    tree->collapseAll();
    for (QTreeWidgetItem* open = item(scene); open; open = open->parent())
        open->setExpanded(true);
    QSignalSpy changes(tree.get(), &QTreeWidget::itemSelectionChanged);

    // Two items chosen with the mouse, the second with Ctrl: the model holds both.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(a)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(item(scene)));
    const SetOfNodes selected = model->getSelectedNodes();
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_EQ(stack()->undoText(), "Set Selected Nodes");
    const int commands = stack()->count();
    EXPECT_EQ(changes.count(), 2);
    // The model's answer (a kind-2 event) changes nothing and sends nothing back.
    EXPECT_TRUE(item(a)->isSelected() && item(scene)->isSelected());
    EXPECT_FALSE(item(deep)->parent()->isExpanded());

    // A selection made elsewhere (picking) opens the tree down to the node, without a command.
    changes.clear();
    MODCMD::executeSelectedNodesSet(model.get(), [&] {
        SetOfNodes set;
        set.insert(deep);
        return set;
    }());
    ASSERT_NE(item(deep), nullptr);
    EXPECT_TRUE(item(deep)->isSelected());
    EXPECT_FALSE(item(a)->isSelected());
    EXPECT_TRUE(item(deep)->parent()->isExpanded());
    EXPECT_TRUE(item(deep)->parent()->parent()->isExpanded());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(stack()->count(), commands + 1);

    select({});
    EXPECT_TRUE(tree->selectedItems().isEmpty());
}

TEST_F(OSGTreeView, ExpandSceneKeepsTheSceneOpen)
{
    makeNamedGroup("inside", scene);
    contentChanged();
    tree->collapseAll();
    tree->setExpandScene(true);
    EXPECT_TRUE(item(scene)->isExpanded());
    EXPECT_TRUE(item(scene)->parent()->isExpanded());
}

TEST_F(OSGTreeView, FilterKeepsMatchesUnderTheirNearestMatchingAncestor)
{
    OSG::NodeRecPtr lights = makeNamedGroup("lights", scene);
    OSG::NodeRecPtr lamp = OSGTest::makeNode(OSG::PointLightRecPtr(OSG::PointLight::create()), "lamp", lights);
    OSG::NodeRecPtr desk = makeNamedGroup("desk light", lamp);
    makeNamedGroup("chair", scene);
    contentChanged();
    item(lights)->setExpanded(true);
    const std::string full = TreeTest::picture(*tree);

    // Case-insensitive search in "[type] name": "light" finds the group, the point light and the
    // desk light; the light under the group stays under it.
    tree->setFilter("LIGHT");
    EXPECT_EQ(TreeTest::picture(*tree), "[Group] lights\n"
                                        "  [PointLight] lamp\n"
                                        "    [Group] desk light\n");
    tree->setFilter("lamp|desk");
    EXPECT_EQ(TreeTest::picture(*tree), "[PointLight] lamp\n  [Group] desk light\n");
    EXPECT_EQ(item(desk)->parent(), item(lamp));
    tree->setFilter("nothing matches this");
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    // An invalid expression is logged and changes nothing.
    tree->setFilter("chair");
    const std::string chair = TreeTest::picture(*tree);
    VyrTest::LogCapture log;
    tree->setFilter("(unclosed");
    EXPECT_TRUE(log.contains("is no valid regular expression"));
    EXPECT_EQ(TreeTest::picture(*tree), chair);
    EXPECT_EQ(tree->getFilter(), "chair");

    // Cleared, the whole tree is back with the items that were open in the filtered one.
    tree->clearFilter();
    EXPECT_EQ(TreeTest::picture(*tree), full);
    item(lights)->setExpanded(true);
    tree->setFilter("light");
    tree->clearFilter();
    EXPECT_TRUE(item(lights)->isExpanded());
}

TEST_F(OSGTreeView, WithoutAModelTheDefaultOneIsShown)
{
    std::shared_ptr<IOSGModel> byDefault =
        OSGModel::create(kernel()->getPluginFactory(), &events, "registered", ModelRegistry::defaultModelId());
    ASSERT_TRUE(models.addModel(byDefault));
    OSGTreeViewWithoutCores fromRegistry(kernel(), nullptr, nullptr);
    EXPECT_EQ(fromRegistry.getModel(), byDefault);
    // Hidden, nothing is built; shown, the tree is there.
    EXPECT_EQ(fromRegistry.topLevelItemCount(), 0);
    fromRegistry.show();
    EXPECT_EQ(fromRegistry.topLevelItemCount(), 1);
}

} // namespace
