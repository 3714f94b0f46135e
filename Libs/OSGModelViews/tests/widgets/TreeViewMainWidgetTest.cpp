// The scene-tree panel on a display: its filter controls driven by real keys and clicks, and every
// entry of the context menu it registers, triggered through the tree's menu-building code, reaching
// the model and its undo stack.

#include "PanelTestSupport.h"

#include "LogCapture.h"
#include "ModalAnswer.h"

#include "OSGDirectionalLight.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

// Checks that input on the panel ends up in the right place: in the tree's items, on the undo
// stack or in a dump of the scene as text. The fixture gives each test the same few nodes, and a
// test that edits the scene directly calls contentChanged() before it uses the tree or a menu
// again. Menu tests select nodes, then trigger a path of entry texts. Dialogs open inside that
// call, so their answers are set beforehand, in the shared dialogs object or through ModalAnswer.
Q_DECLARE_METATYPE(std::string)

namespace {

using ModelTest::makeNamedGroup;

class TreeViewMainWidgetTest : public PanelTest::PanelFixture
{
protected:
    TreeViewMainWidgetTest()
    {
        alpha = makeNamedGroup("alpha", scene);
        // The name is also a pattern: as plain text "a.c" matches this node alone, as an
        // expression its dot matches the "b" of "abc" too. The filter test needs both nodes to
        // tell the two modes apart.
        literal = makeNamedGroup("a.c", scene);
        abc = makeNamedGroup("abc", scene);
        box = OSG::makeBox(1, 1, 1, 1, 1, 1);
        OSG::setName(box, "box");
        alpha->addChild(box);
        contentChanged();
    }
    // The names of the items, in tree order.
    std::string names()
    {
        // Each name is followed by a space, so a lone match reads "box ". The iterator has no
        // flags and visits hidden items as well, so an expected text also proves that filtered
        // items are gone from the tree, not just hidden.
        std::string text;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (auto* osgItem = dynamic_cast<OSGTreeViewItem*>(*it))
                text += OSGU::getNodeName(osgItem->getNode()) + " ";
        return text;
    }
    // Selecting the old text first makes the typed keys replace it, and Return submits the filter.
    // An empty text would type no key and leave the old filter standing, so emptying the field
    // takes clear() instead.
    void typeFilter(const QString& text)
    {
        panel->filterLineEdit->setFocus();
        panel->filterLineEdit->selectAll();
        QTest::keyClicks(panel->filterLineEdit, text);
        QTest::keyClick(panel->filterLineEdit, Qt::Key_Return);
    }

    OSG::NodeRecPtr alpha, literal, abc, box;
};

TEST_F(TreeViewMainWidgetTest, OpensOnTheSceneAndSwitchesToTheWholeLayout)
{
    EXPECT_TRUE(panel->fileRootLayoutCheckBox->isChecked());
    EXPECT_TRUE(panel->expandSceneCheckBox->isChecked());
    EXPECT_FALSE(panel->regExCheckBox->isChecked());
    EXPECT_EQ(panel->fileRootLayoutCheckBox->text(), "Only FILE_ROOT ");
    EXPECT_EQ(panel->selectedOSGModelNameLabel->text(), "default");

    ASSERT_EQ(tree->topLevelItemCount(), 1);
    auto* top = dynamic_cast<OSGTreeViewItem*>(tree->topLevelItem(0));
    EXPECT_EQ(top->getNode(), model->getFileRootNode());
    ASSERT_NE(item(scene), nullptr);
    EXPECT_TRUE(item(scene)->isExpanded());

    // The box starts checked, so one click unchecks it and the single top item changes from the
    // file root to the model's root node.
    QTest::mouseClick(panel->fileRootLayoutCheckBox, Qt::LeftButton);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(dynamic_cast<OSGTreeViewItem*>(tree->topLevelItem(0))->getNode(), model->getRootNode());
    // What was open stays open.
    EXPECT_TRUE(item(scene)->isExpanded());
}

TEST_F(TreeViewMainWidgetTest, FilterSearchesPlainTextUnlessAnExpressionIsAsked)
{
    typeFilter("a.c");
    EXPECT_EQ(names(), "a.c ");
    // Every remaining item is expanded.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded());

    // No Return follows: the click alone has to apply the text still in the field again, now as an
    // expression.
    QTest::mouseClick(panel->regExCheckBox, Qt::LeftButton);
    EXPECT_EQ(names(), "a.c abc ");

    // An expression that does not compile is reported and leaves the tree as it was.
    VyrTest::LogCapture log;
    // An unclosed group does not compile, so the two matches of the previous expression must still
    // be listed.
    typeFilter("(");
    EXPECT_TRUE(log.contains("is no valid regular expression"));
    EXPECT_EQ(names(), "a.c abc ");

    QTest::mouseClick(panel->clearFilterButton, Qt::LeftButton);
    EXPECT_TRUE(panel->filterLineEdit->text().isEmpty());
    EXPECT_FALSE(tree->isFilterActive());
    EXPECT_NE(item(alpha), nullptr);
    EXPECT_NE(item(box), nullptr);

    // Emptying the field and leaving it shows the whole tree too.
    typeFilter("box");
    EXPECT_EQ(names(), "box ");
    // clear() empties the field without a key press, and the Return after it is what submits the
    // empty filter.
    panel->filterLineEdit->clear();
    QTest::keyClick(panel->filterLineEdit, Qt::Key_Return);
    EXPECT_NE(item(alpha), nullptr);
}

// Each menu entry that makes a command: what the user answers, and the undo entries it leaves.
struct MenuCase
{
    // The entry texts from the top menu down to the entry, as trigger() takes them.
    QStringList path;
    const char* undoText; // the newest undo entry afterwards (null: the stack is unchanged)
    // The test also undoes this many steps, so a wrong count fails the final comparison of the
    // scene as well.
    int entries;          // entries added
    std::function<void(FakeDialogs&)> answer;
};

TEST_F(TreeViewMainWidgetTest, EveryCommandEntryReachesTheModel)
{
    const VyrTest::TempDir folder;
    const std::string scenePath = (folder.path() / "part.osg").string();
    // "Load subtree" needs a real file, so a lone group is written first; the first case hands its
    // path to the file dialog.
    ASSERT_TRUE(OSG::SceneFileHandler::the()->write(makeNamedGroup("loaded"), scenePath.c_str()));
    const std::vector<MenuCase> cases = {
        {{"File", "Load subtree"}, "Load Subtree", 1, [&](FakeDialogs& d) { d.fileName = scenePath; }},
        {{"Edit", "Add Node"},
         "Add Node",
         1,
         [](FakeDialogs& d) {
             d.newNode = {{"n", "Group"}};
         }},
        {{"Edit", "Add Light"},
         "Add Light",
         1,
         [](FakeDialogs& d) {
             d.light = {{"sun", "DirectionalLight", OSG::DirectionalLight::create(), OSG::Node::create()}};
             // Node::create() gives a node without a core, so the beacon receives a transform
             // here.
             d.light->beacon->setCore(OSG::Transform::create());
         }},
        {{"Edit", "Create Camera"}, "Create camera", 1, [](FakeDialogs& d) { d.camera = {{"cam"}}; }},
        {{"Edit", "Move to Origin"}, "Move Node to Origin", 1, nullptr},
        {{"View", "Hide Node"}, "Hide Node", 1, nullptr},
        {{"View", "Show Node"}, "Show Node", 1, nullptr},
        {{"View", "Show all Nodes"}, "Show all Nodes", 1, nullptr},
        {{"View", "RenderMode", "RenderPipelineTesting"}, "nodeSetTravMask", 1, nullptr},
        {{"Group", "Group under Group Node"}, "Reparent Node", 2, nullptr},
        {{"Group", "Group under Component Transform Node"}, "Reparent Node", 2, nullptr},
        {{"Group", "Group under Transform Node"}, "Reparent Node", 2, nullptr},
        {{"Optimize", "Flush Material Groups of Scene"}, "Flush Scene Material Groups", 1, nullptr},
        {{"Optimize", "Flush Material Groups of Subtree"}, "Flush Scene Material Groups", 1, nullptr},
        {{"Optimize", "Optimize geometry..."},
         "Optimize Geometry",
         1,
         [](FakeDialogs& d) {
             d.optimize = {{true, {}}};
         }},
        {{"Create simple geometry", "Plane"},
         "Create Simple Plane",
         1,
         [](FakeDialogs& d) {
             d.plane = {{1, 1, 2, 2}};
         }},
        {{"Create simple geometry", "Box"},
         "Create Simple Box",
         1,
         [](FakeDialogs& d) {
             d.box = {{1, 1, 1, 1, 1, 1}};
         }},
        {{"Create simple geometry", "Cone"},
         "Create Geometry",
         1,
         [](FakeDialogs& d) {
             d.cone = {{1, 1, 8}};
         }},
        {{"Create simple geometry", "Cylinder"},
         "Create Simple Cylinder",
         1,
         [](FakeDialogs& d) {
             d.cylinder = {{1, 1, 8}};
         }},
        {{"Create simple geometry", "Torus"},
         "Create Simple Torus",
         1,
         [](FakeDialogs& d) {
             d.torus = {{1, 2, 8, 8}};
         }},
        {{"Create simple geometry", "Sphere"},
         "Create Simple Sphere",
         1,
         [](FakeDialogs& d) {
             d.sphere = {{1, 2}};
         }},
        {{"File", "Delete subtree"}, "Delete Subtree", 1, nullptr},
    };
    for (const MenuCase& c : cases) {
        // Names the entry in any failure inside the loop, for example "View|Hide Node".
        SCOPED_TRACE(c.path.join("|").toStdString());
        // Each case gets its own target, so no entry works on a node that an earlier one has
        // hidden, moved or deleted. The targets stay in the scene, which is why the text to
        // compare with is taken again for each case.
        OSG::NodeRecPtr target = makeNamedGroup("target", scene);
        target->addChild(OSG::makeBox(1, 1, 1, 1, 1, 1));
        contentChanged();
        select({target});
        // Entries without a dialog have an empty function here, and calling that would throw.
        if (c.answer)
            c.answer(*dialogs);
        // index() is compared because count() includes undone entries. On an empty stack, the
        // first case pushes one entry and undoes it, leaving index 0 and count 1. The next push
        // drops the undone entry, so count stays 1 while index goes from 0 to 1.
        const int before = stack()->index();
        // From here to the end of the loop body, "scene" is this text and hides the fixture's node
        // of the same name, which makeNamedGroup() above still needed. It is taken after the
        // target was added, so undoing must keep the target.
        const std::string scene = sceneText();
        ASSERT_TRUE(trigger(c.path, target));
        EXPECT_EQ(stack()->index() - before, c.entries);
        EXPECT_EQ(topText(), c.undoText);
        // Undo takes the request back whole.
        for (int i = 0; i < c.entries; ++i)
            stack()->undo();
        EXPECT_EQ(sceneText(), scene);
    }
}

TEST_F(TreeViewMainWidgetTest, RenderModeGivesThePipelineMaskAndAsksForNewPipelines)
{
    select({alpha});
    ASSERT_TRUE(trigger({"View", "RenderMode", "RenderPipelineTesting"}, alpha));
    EXPECT_EQ(alpha->getTravMask(), 4u);
    // Only the bit is tested here, as the file root may carry others. OpenSG does not enter a node
    // whose mask shares no bit with the traversal's, so the root needs it for alpha to be reached.
    EXPECT_EQ(model->getFileRootNode()->getTravMask() & 4u, 4u);

    // The group now marks the pipeline the selection is rendered by.
    std::unique_ptr<QMenu> shown = menu(alpha);
    EXPECT_TRUE(find(*shown, {"View", "RenderMode", "RenderPipelineTesting"})->isChecked());
    EXPECT_FALSE(find(*shown, {"View", "RenderMode", "RenderPipelineForward"})->isChecked());

    // The signal carries a std::string, which the spy can record and return through value() only
    // if the type is known to Qt, so this comes before the spy.
    qRegisterMetaType<std::string>();
    QSignalSpy created(panel.get(), &TreeViewMainWidget::createRenderPipeline);
    // The dialog offers the render manager's modes in its order; the chosen one is announced.
    const std::vector<std::string> modes = renderManager.getPipelineNames();
    // With two modes or more the last is not the first, so announcing the first entry instead of
    // the chosen one would be noticed.
    ASSERT_GE(modes.size(), 2u);
    // Must be queued before trigger(), which does not return until the modal dialog is closed.
    ModalAnswer::next([&](QDialog& dialog) {
        auto* offered = ModalAnswer::widget<QComboBox>(dialog, "renderModeComboBox");
        ASSERT_EQ(offered->count(), static_cast<int>(modes.size()));
        for (int i = 0; i < offered->count(); ++i)
            EXPECT_EQ(offered->itemText(i).toStdString(), modes[i]);
        offered->setCurrentIndex(offered->count() - 1);
    });
    ASSERT_TRUE(trigger({"View", "RenderMode", "Create new Pipeline"}, alpha));
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created[0][0].value<std::string>(), modes.back());

    ModalAnswer::next(nullptr, ModalAnswer::Button::Cancel);
    ASSERT_TRUE(trigger({"View", "RenderMode", "Create new Pipeline"}, alpha));
    // The spy still holds the first announcement, so 1 means that cancelling added none.
    EXPECT_EQ(created.count(), 1);
}

TEST_F(TreeViewMainWidgetTest, SaveSubtreeWritesWithoutTouchingTheHistory)
{
    writer()->setFilter("Writer (*.out)");
    // With one entry already there, a final count of 1 shows that saving neither pushed a command
    // nor cleared the stack.
    stack()->push(new QUndoCommand("earlier"));
    const VyrTest::TempDir folder;
    dialogs->fileName = (folder.path() / "alpha.out").string();
    select({alpha});
    ASSERT_TRUE(trigger({"File", "Save subtree"}, alpha));
    ASSERT_EQ(writer()->calls().size(), 1u);
    EXPECT_EQ(writer()->lastWritten(), alpha);
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(TreeViewMainWidgetTest, MenuOffersEntriesByCoreTypeInTheirOrder)
{
    select({alpha});
    std::unique_ptr<QMenu> shown = menu(alpha);
    QStringList top;
    for (QAction* action : shown->actions())
        top << action->text();
    EXPECT_EQ(top, (QStringList{"Rename", "Info", "File", "Edit", "View", "Group", "Optimize", "Create simple geometry",
                                "Refresh TreeView"}));
    QStringList renderModes;
    for (QAction* action : find(*shown, {"View", "RenderMode"})->menu()->actions())
        renderModes << action->text();
    // The entry for a new pipeline comes first, then the existing pipelines.
    EXPECT_EQ(renderModes, (QStringList{"Create new Pipeline", "RenderPipelineForward", "RenderPipelineTesting"}));

    // A transform core adds the camera entry; a group beside it takes it away again.
    OSG::NodeRecPtr mover = ModelTest::makeNamedGroup("mover", scene);
    mover->setCore(OSG::Transform::create());
    contentChanged();
    select({mover});
    // The menu is a temporary that is destroyed with this statement, so the action found in it can
    // be compared with null but not kept.
    EXPECT_NE(find(*menu(mover), {"Attach Default Camera"}), nullptr);
    // The menu is requested for the mover again and only the selection differs, so the entry
    // depends on all selected nodes and not just on the one clicked.
    select({mover, alpha});
    EXPECT_EQ(find(*menu(mover), {"Attach Default Camera"}), nullptr);
}

} // namespace

namespace {

TEST_F(TreeViewMainWidgetTest, WithoutAKernelThePanelStaysEmptyButPassesTheModelOn)
{
    CommandFactory other(kernel());
    // Null is passed in place of a kernel, so no tree is created, yet the model must still reach
    // the factory.
    TreeViewMainWidget empty(nullptr, nullptr, &other);
    EXPECT_EQ(empty.getTreeView(), nullptr);
    EXPECT_FALSE(empty.setupContextMenu());
    empty.setModel(model);
    EXPECT_EQ(other.getModel(), model);
    // There is no tree to filter, so these two calls only have to return without touching one.
    empty.filterTreeSlot();
    empty.filterClearSearchField();
}

} // namespace
