// The scene tree's context menu: which registered entries a selection shows and where, the dynamic
// entries with their current choice, item-bound and geometry actions, and that a menu leaves nothing
// behind when it closes.

#include "TreeTestSupport.h"

#include "LogCapture.h"
#include "OSGComponentTransform.h"
#include "OSGGeometry.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"

#include <QActionGroup>
#include <QMenu>
#include <QTimer>

namespace {

using ModelTest::makeNamedGroup;

// The menu as text: one line per entry, submenus indented, checkable entries marked.
std::string describe(QMenu* menu, int depth = 0)
{
    std::string text;
    // Separators are actions too and would add a line without text, so the expected strings also
    // rule them out.
    for (QAction* action : menu->actions()) {
        // Two spaces per level: an entry two submenus down, such as "Deep" below "View" and
        // "More", gets four.
        text += std::string(2 * depth, ' ') + action->text().toStdString();
        if (action->isCheckable())
            text += action->isChecked() ? " [x]" : " [ ]";
        text += "\n";
        if (action->menu())
            text += describe(action->menu(), depth + 1);
    }
    return text;
}

// Holds one node each with a Group, Transform, ComponentTransform and Geometry core, so that
// entries bound to a core type can be told apart.
class OSGTreeViewMenu : public TreeTest::TreeFixture
{
protected:
    OSGTreeViewMenu()
    {
        group = makeNamedGroup("group", scene);
        transform = OSGTest::makeNode(OSG::TransformRecPtr(OSG::Transform::create()), "transform", scene);
        moving = OSGTest::makeNode(OSG::ComponentTransformRecPtr(OSG::ComponentTransform::create()), "moving", scene);
        geometry = OSGTest::makeNode(OSG::GeometryRecPtr(OSG::makeBoxGeo(1, 1, 1, 1, 1, 1)), "box", scene);
        contentChanged();
        for (QTreeWidgetItem* open = item(scene); open; open = open->parent())
            open->setExpanded(true);
    }
    // Selects the nodes, builds the menu without showing it and returns it as text. Without a node
    // in "under" the position is (-1, -1), which lies on no item. The caller of createContextMenu
    // owns the menu, so it is deleted on return.
    std::string menuFor(std::initializer_list<OSG::Node*> nodes, OSG::Node* under = nullptr)
    {
        select(nodes);
        std::unique_ptr<QMenu> menu(tree->createContextMenu(under ? centre(item(under)) : QPoint(-1, -1)));
        return describe(menu.get());
    }
    // The fixture owns the action until the test ends, as the tree is given a bare pointer.
    // Growing the vector moves only the unique_ptrs, so earlier pointers stay valid.
    QAction* action(const char* text)
    {
        actions.push_back(std::make_unique<QAction>(text));
        return actions.back().get();
    }

    OSG::NodeRecPtr group, transform, moving, geometry;
    std::vector<std::unique_ptr<QAction>> actions;
};

TEST_F(OSGTreeViewMenu, EntriesFollowTheSelectedCoresAndShareSubmenus)
{
    QAction* rename = action("Rename");
    QAction* attach = action("Attach Default Camera");
    QAction* save = action("Save subtree");
    QAction* load = action("Load subtree");
    QAction* deep = action("Deep");
    EXPECT_TRUE(tree->addContextMenuEntry({{}, "NodeCore", rename, true}));
    EXPECT_TRUE(tree->addContextMenuEntry({{}, "Transform", attach, true}));
    EXPECT_TRUE(tree->addContextMenuEntry({{"File"}, "NodeCore", save, true}));
    EXPECT_TRUE(tree->addContextMenuEntry({{"File"}, "NodeCore", load, true}));
    EXPECT_TRUE(tree->addContextMenuEntry({{"View", "More"}, "NodeCore", deep, true}));

    // With nothing selected even the entries for NodeCore stay away, and only the refresh entry is
    // left.
    EXPECT_EQ(menuFor({}), "Refresh TreeView\n");
    // Entries stand in the order they were added, and the two with the path "File" share one
    // submenu.
    const std::string withCamera = "Rename\nAttach Default Camera\nFile\n  Save subtree\n  Load subtree\n"
                                   "View\n  More\n    Deep\nRefresh TreeView\n";
    EXPECT_EQ(menuFor({transform}), withCamera);
    EXPECT_EQ(menuFor({transform, moving}), withCamera); // derived from Transform
    const std::string withoutCamera =
        "Rename\nFile\n  Save subtree\n  Load subtree\nView\n  More\n    Deep\nRefresh TreeView\n";
    // An entry has to fit every selected node: the group is no Transform, so the camera entry
    // drops out.
    EXPECT_EQ(menuFor({transform, group}), withoutCamera);

    // A node without core does not keep an entry away, and is reported.
    OSG::NodeRecPtr coreless = OSG::Node::create();
    scene->addChild(coreless);
    VyrTest::LogCapture log;
    EXPECT_EQ(menuFor({transform, coreless}), withCamera);
    EXPECT_TRUE(log.contains("Node has no core!"));

    // Removing: only what was added, and only once.
    EXPECT_TRUE(tree->removeContextMenuEntry({{"File"}, "NodeCore", load, true}));
    EXPECT_FALSE(tree->removeContextMenuEntry({{"File"}, "NodeCore", load, true}));
    // The last field takes part in the comparison: "Save subtree" was added with true, so false
    // finds nothing.
    EXPECT_FALSE(tree->removeContextMenuEntry({{"File"}, "NodeCore", save, false}));
    EXPECT_EQ(menuFor({group}), "Rename\nFile\n  Save subtree\nView\n  More\n    Deep\nRefresh TreeView\n");
}

TEST_F(OSGTreeViewMenu, AnEntryForAnUnknownTypeStaysHiddenAndIsReportedOnce)
{
    tree->addContextMenuEntry({{}, "NoSuchCoreType", action("Ghost"), true});
    tree->addContextMenuEntry({{}, "NodeCore", action("Real"), true});
    VyrTest::LogCapture log;
    EXPECT_EQ(menuFor({group}), "Real\nRefresh TreeView\n");
    EXPECT_EQ(menuFor({transform}), "Real\nRefresh TreeView\n");
    // Two menus were built since the capture began, yet the unknown type is logged once.
    EXPECT_EQ(log.count("NoSuchCoreType"), 1u);
}

TEST_F(OSGTreeViewMenu, DynamicEntriesCheckThePipelineTheSelectionIsRenderedBy)
{
    // Three stand-in pipelines: the tree hands the items to the entry's functions only.
    std::vector<IRenderPipeline*> pipelines = {reinterpret_cast<IRenderPipeline*>(1),
                                               reinterpret_cast<IRenderPipeline*>(2),
                                               reinterpret_cast<IRenderPipeline*>(4)};
    // The pointer values serve as plain numbers and are never dereferenced: 4 gives the text "P4"
    // and the mask 4.
    auto text = [](IRenderPipeline* p) { return "P" + std::to_string(reinterpret_cast<std::uintptr_t>(p)); };
    auto mask = [](IRenderPipeline* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); };
    // Every QObject has the slot deleteLater, so a plain object will do as receiver. No entry is
    // triggered in this test, so the slot is not called.
    QObject receiver;
    QAction* fixed = action("Create new Pipeline");
    tree->addContextMenuEntry({{"View", "RenderMode"}, "NodeCore", fixed, true});
    EXPECT_TRUE(tree->addDynamicContextMenuEntry(
        {{"View", "RenderMode"}, "NodeCore", &pipelines, text, mask, &receiver, SLOT(deleteLater())}));

    // Every pipeline renders the default mask, so none is the current one.
    EXPECT_EQ(menuFor({group}), "View\n  RenderMode\n    Create new Pipeline\n    P1 [ ]\n    P2 [ ]\n    P4 [ ]\n"
                                "Refresh TreeView\n");
    group->setTravMask(2);
    // The mask 0x102 shares a bit with pipeline 2 but none with 1 or 4, so P2 stays the only match
    // for both nodes.
    transform->setTravMask(2 | 0x100);
    EXPECT_EQ(menuFor({group, transform}),
              "View\n  RenderMode\n    Create new Pipeline\n    P1 [ ]\n    P2 [x]\n    P4 [ ]\n"
              "Refresh TreeView\n");
    // The group is rendered by pipeline 2 and this node by pipeline 4. No pipeline renders both,
    // so nothing is checked.
    moving->setTravMask(4);
    EXPECT_EQ(menuFor({group, moving}),
              "View\n  RenderMode\n    Create new Pipeline\n    P1 [ ]\n    P2 [ ]\n    P4 [ ]\n"
              "Refresh TreeView\n");

    // One exclusive group, each action carrying its mask; the list is read anew at every opening.
    pipelines.pop_back();
    select({group});
    // Kept in a variable this time, because the submenus and actions examined below must not be
    // deleted before the checks are done.
    std::unique_ptr<QMenu> menu(tree->createContextMenu(QPoint(-1, -1)));
    QMenu* renderMode = menu->findChild<QMenu*>()->findChild<QMenu*>();
    ASSERT_NE(renderMode, nullptr);
    QList<QAction*> made = renderMode->actions();
    ASSERT_EQ(made.size(), 3);
    ASSERT_NE(made[1]->actionGroup(), nullptr);
    EXPECT_TRUE(made[1]->actionGroup()->isExclusive());
    EXPECT_EQ(made[1]->actionGroup(), made[2]->actionGroup());
    EXPECT_EQ(made[2]->data().toUInt(), 2u);

    // The path and the type name are enough to find the entry. The list, functions and receiver
    // may be null here, though they were set when it was added.
    EXPECT_TRUE(tree->removeDynamicContextMenuEntry(
        {{"View", "RenderMode"}, "NodeCore", nullptr, nullptr, nullptr, nullptr, nullptr}));
    EXPECT_FALSE(tree->removeDynamicContextMenuEntry(
        {{"View", "RenderMode"}, "NodeCore", nullptr, nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(OSGTreeViewMenu, ItemAndGeometryActionsForOneClickedItem)
{
    OSGTreeItemAction top("Top");
    OSGTreeItemAction inner("Inner");
    OSGTreeItemAction outer("Outer");
    QAction* shape = action("Shape");
    // An empty submenu name puts the action directly into the menu.
    EXPECT_TRUE(tree->addItemContextMenuAction("", &top));
    EXPECT_TRUE(tree->addItemContextMenuAction("Zeta", &inner));
    EXPECT_TRUE(tree->addItemContextMenuAction("Alpha", &outer));
    EXPECT_TRUE(tree->addGeometryContextMenuAction(shape));
    EXPECT_FALSE(tree->addGeometryContextMenuAction(shape));

    // The submenus are sorted by name, so "Alpha" precedes "Zeta" although it was added later. The
    // geometry action follows them.
    EXPECT_EQ(menuFor({geometry}, geometry), "Top\nAlpha\n  Outer\nZeta\n  Inner\nShape\nRefresh TreeView\n");
    // The selection data is filled in while the menu is built, before any action is triggered.
    EXPECT_EQ(top.getSelectionData().node, geometry);
    EXPECT_EQ(top.getSelectionData().item, item(geometry));
    EXPECT_EQ(top.getSelectionData().widget, tree.get());
    EXPECT_EQ(menuFor({group}, group), "Top\nAlpha\n  Outer\nZeta\n  Inner\nRefresh TreeView\n");
    // With two nodes selected, neither the item actions nor the geometry action appear, even
    // though the click is on the geometry.
    EXPECT_EQ(menuFor({group, geometry}, geometry), "Refresh TreeView\n");

    // Removes by submenu name, and the emptied submenu disappears with its action.
    EXPECT_TRUE(tree->removeItemContextMenuActions("Zeta"));
    EXPECT_TRUE(tree->removeGeometryContextMenuAction(shape));
    EXPECT_FALSE(tree->removeGeometryContextMenuAction(shape));
    EXPECT_EQ(menuFor({geometry}, geometry), "Top\nAlpha\n  Outer\nRefresh TreeView\n");

    EXPECT_TRUE(tree->addExtraActionA(shape));
    EXPECT_FALSE(tree->addExtraActionA(shape));
    EXPECT_TRUE(tree->removeExtraActionA(shape));
    EXPECT_TRUE(tree->addExtraActionB(shape));
    EXPECT_TRUE(tree->removeExtraActionB(shape));
    EXPECT_FALSE(tree->removeExtraActionB(shape));
    // Empty parts are dropped, so doubled and trailing separators add no nameless submenus.
    EXPECT_EQ(tree->splitMenuPath("View||RenderMode|"), (std::vector<std::string>{"View", "RenderMode"}));
    EXPECT_TRUE(tree->splitMenuPath("").empty());
}

TEST_F(OSGTreeViewMenu, ARightClickShowsTheMenuAndLeavesNothingBehind)
{
    std::vector<IRenderPipeline*> pipelines = {reinterpret_cast<IRenderPipeline*>(1)};
    QObject receiver;
    tree->addDynamicContextMenuEntry({{"Modes"},
                                      "NodeCore",
                                      &pipelines,
                                      [](IRenderPipeline*) { return std::string("only"); },
                                      [](IRenderPipeline*) { return 1u; },
                                      &receiver,
                                      SLOT(deleteLater())});
    select({group});
    // Counted before the first opening, so that a menu or helper object left as a child of the
    // tree would raise the later count.
    const int children = tree->children().size();
    std::string shown;
    for (int opening = 0; opening < 3; ++opening) {
        // Started before the menu opens: if the menu runs its own event loop, this timer fires
        // inside it, reads the entries and closes the menu so that the test can go on.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu) {
                shown = describe(menu);
                menu->close();
            }
        });
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, centre(item(group)));
        // The simulated click delivers only the mouse press and release to the widget, so the
        // context menu event is sent by hand. It carries the position both in the viewport and on
        // the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre(item(group)),
                                tree->viewport()->mapToGlobal(centre(item(group))));
        QApplication::sendEvent(tree->viewport(), &event);
    }
    // The group's default mask matches the only pipeline there is, so that one counts as current
    // and is checked.
    EXPECT_EQ(shown, "Modes\n  only [x]\nRefresh TreeView\n");
    EXPECT_EQ(tree->children().size(), children);
}

} // namespace
