// The scene tree's own interactions on a display, with real keyboard and mouse events: the in-place
// name editor, drops, and the slow second click.

#include "SlowMachine.h"
#include "TreeTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUndoStack>

// Sends simulated key presses, clicks and drops to the tree widget and checks the signals, texts
// and actions that result. Every test starts with two groups, a and b, under the opened scene
// node. The signals carry item pointers, which QSignalSpy stores as QVariants, so the pointer type
// is declared as a metatype here and registered in a test before its spy is made. An edit ends by
// Return, Escape, a changed selection or the loss of its item, and the signal's third argument is
// true only for Return.
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace {

using ModelTest::makeNamedGroup;

class OSGTreeViewEdit : public TreeTest::TreeFixture
{
protected:
    OSGTreeViewEdit()
    {
        a = makeNamedGroup("a", scene);
        b = makeNamedGroup("b", scene);
        // The tree takes in the two new groups here, before their items are looked up or clicked.
        contentChanged();
        // Opens the scene's item and all its ancestors, since a click needs a visible row to land
        // on.
        for (QTreeWidgetItem* open = item(scene); open; open = open->parent())
            open->setExpanded(true);
    }
    // Null while no edit is open. The editor goes away after an edit, so the tests ask again
    // instead of keeping the pointer.
    QLineEdit* editor() { return tree->findChild<QLineEdit*>(); }

    OSG::NodeRecPtr a, b;
};

TEST_F(OSGTreeViewEdit, EnterSubmitsEscapeRevertsTabStays)
{
    qRegisterMetaType<QTreeWidgetItem*>();
    QSignalSpy finished(tree.get(), &OSGTreeViewWithoutCores::editItemTextFinished);
    // Neither a null item nor one outside the tree can be edited, and the count of 0 further down
    // shows that these refusals send no signal.
    EXPECT_FALSE(tree->editItemText(nullptr, 0));
    QTreeWidgetItem plain;
    EXPECT_FALSE(tree->editItemText(&plain, 0));

    ASSERT_TRUE(tree->editItemText(item(a), 0));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "[Group] a");
    editor()->setFocus();
    // The editor starts with the whole item text, type prefix included, so selecting all makes the
    // typed "lamp" replace "[Group] a" completely.
    editor()->selectAll();
    QTest::keyClicks(editor(), "lamp");
    QTest::keyClick(editor(), Qt::Key_Tab);
    // Handles pending events first, so that an edit ended by Tab through a queued call would be
    // noticed below.
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, VyrTest::WindowWaitMilliseconds);
    EXPECT_EQ(finished[0][0].value<QTreeWidgetItem*>(), item(a));
    EXPECT_EQ(finished[0][1].toInt(), 0);
    EXPECT_TRUE(finished[0][2].toBool());
    EXPECT_EQ(item(a)->text(0), "lamp");
    // The editor may outlive the signal for a moment, so its end is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(editor() == nullptr, VyrTest::WindowWaitMilliseconds);

    ASSERT_TRUE(tree->editItemText(item(b), 0));
    editor()->setFocus();
    QTest::keyClicks(editor(), "x");
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, VyrTest::WindowWaitMilliseconds);
    EXPECT_FALSE(finished[1][2].toBool());

    // A change of the selection while editing ends the edit as cancelled.
    ASSERT_TRUE(tree->editItemText(item(b), 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(a)));
    // Checked without waiting: the signal has to come during the click itself.
    ASSERT_EQ(finished.count(), 3);
    EXPECT_EQ(finished[2][0].value<QTreeWidgetItem*>(), item(b));
    EXPECT_FALSE(finished[2][2].toBool());
    // No model change came from the editor itself.
    EXPECT_EQ(OSGU::getNodeName(a), "a");
}

TEST_F(OSGTreeViewEdit, AnEditEndsBeforeItsItemGoes)
{
    qRegisterMetaType<QTreeWidgetItem*>();
    QSignalSpy finished(tree.get(), &OSGTreeViewWithoutCores::editItemTextFinished);
    ASSERT_TRUE(tree->editItemText(item(b), 0));
    // The member b still holds the node after it leaves the scene, so it can be looked up at the
    // end of the test.
    scene->subChild(b);
    contentChanged();
    // Only the count and the flag are read, because the recorded item pointer is no longer valid
    // once the item is gone.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][2].toBool());
    EXPECT_EQ(item(b), nullptr);
}

TEST_F(OSGTreeViewEdit, DropsAreReportedAndMoveNoItem)
{
    qRegisterMetaType<QTreeWidgetItem*>();
    qRegisterMetaType<QList<QTreeWidgetItem*>>();
    QSignalSpy dropped(tree.get(), &OSGTreeViewWithoutCores::nodeDragDrop);
    item(a)->setSelected(true);
    const std::string before = TreeTest::picture(*tree);
    auto drop = [&](QPoint at) { return TreeTest::dropSelection(*tree, at); };
    // A drag answered with MoveAction would let Qt's item view remove the dragged rows. With
    // IgnoreAction the tree only reports the drop.
    EXPECT_EQ(drop(centre(item(b))), Qt::IgnoreAction);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].value<QList<QTreeWidgetItem*>>(), QList<QTreeWidgetItem*>{item(a)});
    EXPECT_EQ(dropped[0][1].value<QTreeWidgetItem*>(), item(b));

    // Three pixels above the lower edge of the viewport there is no row, so the reported target is
    // null.
    drop(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 3));
    ASSERT_EQ(dropped.count(), 2);
    EXPECT_EQ(dropped[1][1].value<QTreeWidgetItem*>(), nullptr);
    EXPECT_EQ(TreeTest::picture(*tree), before);
}

TEST_F(OSGTreeViewEdit, ASlowSecondClickTriggersTheRepeatClickActionADoubleClickDoesNot)
{
    OSGTreeItemAction action("repeat");
    std::vector<OSG::Node*> triggered;
    QObject::connect(&action, &QAction::triggered, [&] { triggered.push_back(action.getSelectionData().node.get()); });
    EXPECT_TRUE(tree->setRepeatClickAction(&action));
    EXPECT_EQ(tree->getRepeatClickAction(), &action);

    // These clicks follow one another within the double-click interval, so none of them counts as
    // a slow second click.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(item(a)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(a)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(a)));
    EXPECT_TRUE(triggered.empty());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(b)));
    // The first click selects b, and the pause keeps the next one from being a double click. With
    // an interval of 400 ms, both this wait and the delay of the next click are 500 ms.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(item(b)), QApplication::doubleClickInterval() + 100);
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0], b.get());
    EXPECT_EQ(action.getSelectionData().item, item(b));

    // Another button than the left one never counts.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, centre(item(b)));
    EXPECT_EQ(triggered.size(), 1u);
}

} // namespace
