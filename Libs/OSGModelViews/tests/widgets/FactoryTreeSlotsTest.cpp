// The command factory's requests that work on the scene tree itself, through the panel's menu and
// real keys and drops: in-place rename, drag and drop, field-container inspectors, the light editor,
// and the default camera's beacon with and without a viewer.

#include "PanelTestSupport.h"
#include "SlowMachine.h"

#include "FCInfoWidget.h"
#include "IOSGRenderWindow.h"
#include "IOSGViewer.h"
#include "LogCapture.h"
#include "PluginFactory.h"

#include "OSGCamera.h"
#include "OSGDirectionalLight.h"
#include "OSGPointLight.h"
#include "OSGTransform.h"

#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>

namespace {

using ModelTest::makeNamedGroup;

// Builds a small scene, with a, b and c below the scene node and inner below a, and shows it in
// the panel's tree. The tests act through menu entries, key strokes and drops, then compare three
// things that have to agree: the scene graph, the text and place of the tree items, and the number
// of undo entries.
class FactoryTreeSlotsTest : public PanelTest::PanelFixture
{
protected:
    // The plug-in libraries are a parameter so that a derived fixture can add a viewer. The
    // default names no viewer library, which the test for a missing viewer depends on.
    explicit FactoryTreeSlotsTest(std::initializer_list<const char*> libraries = {"TestFileIOPlugins"})
        : PanelTest::PanelFixture(libraries)
    {
        a = makeNamedGroup("a", scene);
        b = makeNamedGroup("b", scene);
        c = makeNamedGroup("c", scene);
        inner = makeNamedGroup("inner", a);
        // The nodes were put into the scene graph directly and not by commands, so the change is
        // announced here before a test looks up their items.
        contentChanged();
    }
    // The line edit of an in-place rename lives inside the tree widget only while the rename runs;
    // null therefore means that no item is being edited.
    QLineEdit* editor() { return tree->findChild<QLineEdit*>(); }
    void drop(QPoint at) { TreeTest::dropSelection(*tree, at); }
    // In the viewport's coordinates. The node's ancestors have to be expanded, since a hidden item
    // has no useful rectangle.
    QPoint centre(OSG::Node* node) { return tree->visualItemRect(item(node)).center(); }
    // The inspector windows open now.
    std::vector<QDialog*> inspectors()
    {
        std::vector<QDialog*> found;
        // Inspectors are recognised by the FCInfoWidget inside them, so other dialogs of the
        // application are not counted.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->findChild<FCInfoWidget*>())
                found.push_back(dialog);
        return found;
    }

    OSG::NodeRecPtr a, b, c, inner;
};

TEST_F(FactoryTreeSlotsTest, RenameEditsTheBareNameAndEndsInOneCommand)
{
    select({b});
    ASSERT_TRUE(trigger({"Rename"}, b));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "b");
    editor()->setFocus();
    // With everything selected, the typed keys replace the old name and are not added to it.
    editor()->selectAll();
    QTest::keyClicks(editor(), "lamp");
    QTest::keyClick(editor(), Qt::Key_Return);
    // Return only starts the end of the edit; the editor goes away once events are processed, so
    // the test polls with a time limit.
    QTRY_VERIFY_WITH_TIMEOUT(editor() == nullptr, VyrTest::WindowWaitMilliseconds);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(topText(), "Rename Node");
    EXPECT_EQ(OSGU::getNodeName(b), "lamp");
    EXPECT_EQ(item(b)->text(0), "[Group] lamp");

    // Escape: the item shows its node again and nothing is renamed.
    ASSERT_TRUE(trigger({"Rename"}, b));
    // While being edited the item shows the bare name, so Escape has to bring back the full text,
    // "[Group] lamp", as well as drop the typed one.
    editor()->setFocus();
    editor()->selectAll();
    QTest::keyClicks(editor(), "other");
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(editor() == nullptr, VyrTest::WindowWaitMilliseconds);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(item(b)->text(0), "[Group] lamp");

    // An unnamed node starts from "NoName"; undo takes the given name away again.
    OSG::NodeRecPtr unnamed = OSG::Node::create();
    unnamed->setCore(OSG::Group::create());
    scene->addChild(unnamed);
    contentChanged();
    select({unnamed});
    ASSERT_TRUE(trigger({"Rename"}, unnamed));
    EXPECT_EQ(editor()->text(), "NoName");
    editor()->setFocus();
    editor()->selectAll();
    QTest::keyClicks(editor(), "named");
    QTest::keyClick(editor(), Qt::Key_Return);
    // Waits for the name in the scene graph and not for the editor, as the undo below needs the
    // command to be on the stack.
    QTRY_COMPARE_WITH_TIMEOUT(OSGU::getNodeName(unnamed), std::string("named"), VyrTest::WindowWaitMilliseconds);
    stack()->undo();
    // Undo must leave the node with no name at all; "NoName" is only what the tree displays and
    // must not be stored.
    EXPECT_EQ(OSG::getName(unnamed), nullptr);
    EXPECT_EQ(item(unnamed)->text(0), "[Group]  NoName");
}

TEST_F(FactoryTreeSlotsTest, ARefusedRenameShowsTheNodesNameAgainAtOnce)
{
    // SCENE belongs to the model's layout: the model refuses to rename it.
    select({scene});
    ASSERT_TRUE(trigger({"Rename"}, scene));
    ASSERT_NE(editor(), nullptr);
    editor()->setFocus();
    editor()->selectAll();
    QTest::keyClicks(editor(), "other");
    // Capturing starts just before Return, because the refusal is logged when the name is
    // committed.
    VyrTest::LogCapture log;
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(editor() == nullptr, VyrTest::WindowWaitMilliseconds);
    EXPECT_TRUE(log.contains("cannot be renamed"));
    EXPECT_EQ(stack()->count(), 0);
    // Compared with the text the tree itself makes for the node, so a leftover "other" in the item
    // would be noticed.
    EXPECT_EQ(item(scene)->text(0).toStdString(), tree->itemText(scene));
    EXPECT_EQ(OSGU::getNodeName(scene), "SCENE");
}

TEST_F(FactoryTreeSlotsTest, RenameRefusesSeveralNodesAndNone)
{
    VyrTest::LogCapture log;
    select({a, b});
    ASSERT_TRUE(trigger({"Rename"}, a));
    EXPECT_TRUE(log.contains("You can only rename one Node at once"));
    EXPECT_EQ(editor(), nullptr);
    // Without selection the menu has no rename, and the slot itself refuses.
    select({});
    // Called directly, as there is no menu entry to trigger in this state.
    factory.nodeRename();
    EXPECT_TRUE(log.contains("No selection."));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(FactoryTreeSlotsTest, ItemBoundRenameEditsTheCarriedItemAndEndsWithTheSelection)
{
    auto* action = new OSGTreeItemAction("Rename item", tree);
    QObject::connect(action, &QAction::triggered, &factory, &CommandFactory::nodeRenameOld);
    // Connects the slot that ends a rename to changes of the selection, beside the one that starts
    // it from the action.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, &factory,
                     &CommandFactory::nodeRenameItemSelectionChanged);
    // The action carries its own item and node, so c can be renamed without being selected in the
    // tree.
    action->setSelectionData(OSGTreeItemSelection(tree, item(c), c));
    action->trigger();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "c");
    editor()->setFocus();
    editor()->selectAll();
    QTest::keyClicks(editor(), "cone");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(OSGU::getNodeName(c), std::string("cone"), VyrTest::WindowWaitMilliseconds);

    // Ended as cancelled by the factory: the item shows its node, nothing is renamed.
    const int entries = stack()->count();
    action->setSelectionData(OSGTreeItemSelection(tree, item(c), c));
    action->trigger();
    ASSERT_NE(editor(), nullptr);
    // No key is pressed: the factory alone has to close the editor and discard the edit, as it
    // would after a change of selection.
    factory.nodeRenameItemSelectionChanged();
    QTRY_VERIFY_WITH_TIMEOUT(editor() == nullptr, VyrTest::WindowWaitMilliseconds);
    EXPECT_EQ(item(c)->text(0), "[Group] cone");
    EXPECT_EQ(stack()->count(), entries);

    // An action without an item does nothing.
    action->setSelectionData(OSGTreeItemSelection());
    action->trigger();
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(FactoryTreeSlotsTest, DropsReparentInOneStepAndRefuseCyclesEmptySpaceAndLayoutNodes)
{
    // Opens a and everything above it, so that inner is visible and has a rectangle to drop on.
    for (QTreeWidgetItem* open = item(a); open; open = open->parent())
        open->setExpanded(true);
    item(c)->setSelected(true);
    item(b)->setSelected(true);
    // The expected order is taken from the tree and not from the order of the setSelected() calls.
    // Nodes are remembered, not items, because the checks after the drop concern the scene graph.
    std::vector<OSG::Node*> dragged;
    for (QTreeWidgetItem* selected : tree->selectedItems())
        dragged.push_back(dynamic_cast<OSGTreeViewItem*>(selected)->getNode());
    ASSERT_EQ(dragged.size(), 2u);
    const int before = stack()->count();
    drop(centre(inner));
    // Two nodes moved, yet one entry: a single undo covers the whole drop.
    ASSERT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(topText(), "Reparent Node");
    // In the order of the dragged items.
    ASSERT_EQ(inner->getNChildren(), 2u);
    EXPECT_EQ(inner->getChild(0), dragged[0]);
    EXPECT_EQ(inner->getChild(1), dragged[1]);
    // The items follow the model.
    ASSERT_NE(item(b), nullptr);
    // The item is looked up again after the drop, since the one from before need not be the one
    // that now stands below inner.
    EXPECT_EQ(item(b)->parent(), item(inner));

    VyrTest::LogCapture log;
    // Selects the given nodes, drops them at a point and expects neither an undo entry nor a
    // change in the scene's text. The position is computed by the caller before the tree is
    // expanded again here, so a must already be open when centre(inner) is called.
    auto refused = [&](std::initializer_list<OSG::Node*> nodes, QPoint at) {
        for (QTreeWidgetItem* open = item(a); open; open = open->parent())
            open->setExpanded(true);
        tree->clearSelection();
        for (OSG::Node* node : nodes)
            item(node)->setSelected(true);
        // Hides the fixture's scene node within this lambda; here it is the text from before the
        // drop.
        const std::string scene = sceneText();
        const int entries = stack()->count();
        drop(at);
        EXPECT_EQ(stack()->count(), entries);
        EXPECT_EQ(sceneText(), scene);
    };
    refused({a}, centre(inner)); // below itself
    refused({a}, centre(a));     // onto itself
    // Near the lower left corner of the viewport, below the last item, so there is no item to
    // become the new parent.
    refused({a}, QPoint(1, tree->viewport()->height() - 2));
    EXPECT_TRUE(log.contains("CommandFactory::nodeDragDrop: Creating newParentItem failed!"));
    refused({model->getBeaconsNode()}, centre(a)); // the model's layout stays
}

TEST_F(FactoryTreeSlotsTest, InfoOpensOneInspectorPerNodeWithACoreOwnedByThePanelWindow)
{
    OSG::NodeRecPtr bare = OSG::Node::create();
    OSG::setName(bare, "bare");
    scene->addChild(bare);
    contentChanged();
    // Two nodes are selected but one window is expected: bare has no core to inspect.
    select({a, bare});
    ASSERT_TRUE(trigger({"Info"}));
    std::vector<QDialog*> open = inspectors();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->windowTitle(), "[Group] a");
    EXPECT_EQ(open[0]->parentWidget(), panel->window());
    EXPECT_TRUE(open[0]->isVisible());
    EXPECT_EQ(stack()->count(), 0);
    auto* inspector = open[0]->findChild<FCInfoWidget*>();
    ASSERT_NE(inspector, nullptr);
    EXPECT_GT(inspector->findChild<QTableWidget*>("tableWidget")->rowCount(), 0);

    // Closing it deletes it.
    QPointer<QDialog> closed = open[0];
    closed->reject();
    // A deferred deletion normally waits for the event loop, which does not run here, so those
    // events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());

    // Those still open go with their factory, before the scene graph they show.
    QPointer<QDialog> left;
    {
        // A second factory on the same model, whose lifetime ends with this block while the
        // fixture's factory lives on.
        CommandFactory own(kernel());
        own.setModel(model);
        select({b});
        own.showFCInfo();
        ASSERT_EQ(inspectors().size(), 1u);
        left = inspectors()[0];
        EXPECT_EQ(left->windowTitle(), "[Group] b");
    }
    // No deferred deletions are delivered here, so the window must be gone by the time the
    // factory's destructor has finished.
    EXPECT_TRUE(left.isNull());
}

TEST_F(FactoryTreeSlotsTest, EditLightReplacesTheLightOfTheSelectedNode)
{
    OSG::NodeRecPtr lamp = OSG::Node::create();
    lamp->setCore(OSG::DirectionalLight::create());
    scene->addChild(lamp);
    contentChanged();
    select({lamp});
    // The outer braces fill the optional, the inner ones its values: name, type, light and beacon.
    // The beacon gets its Transform core in the next statement.
    dialogs->light = {{"sun", "PointLight", OSG::PointLight::create(), OSG::Node::create()}};
    dialogs->light->beacon->setCore(OSG::Transform::create());
    ASSERT_TRUE(trigger({"Edit", "Edit Light"}, lamp));
    EXPECT_EQ(dialogs->editedName, "No Name Set");
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(topText(), "Edit Light");
    stack()->undo();
    // Undo puts the directional light back as the core of the same node, lamp.
    EXPECT_NE(dynamic_cast<OSG::DirectionalLight*>(lamp->getCore()), nullptr);
}

// Adds the test viewer's library to the fixture, so the default viewer has a camera to attach to.
class AttachCameraTest : public FactoryTreeSlotsTest
{
protected:
    AttachCameraTest()
        : FactoryTreeSlotsTest({"TestFileIOPlugins", "TestCameraViewerPlugin"})
    {}
    // Returns the camera of the first viewer, or null if there is none. The raw pointer stays
    // valid because the test viewer holds its own reference to the camera and returns the same one
    // each time.
    OSG::Camera* camera()
    {
        for (IOSGViewer* viewer : kernel()->getPluginFactory()->getInstances<IOSGViewer>())
            return viewer->getRenderWindow()->getCamera();
        return nullptr;
    }
};

TEST_F(AttachCameraTest, TheSelectedTransformBecomesTheBeaconOfTheViewersCamera)
{
    OSG::NodeRecPtr mover = makeNamedGroup("mover", scene);
    // Replaces the Group core made by the helper: the request is about a transform that moves the
    // camera.
    mover->setCore(OSG::Transform::create());
    contentChanged();
    ASSERT_NE(camera(), nullptr);
    select({mover});
    ASSERT_TRUE(trigger({"Attach Default Camera"}, mover));
    EXPECT_EQ(camera()->getBeacon(), mover.get());
    // Not a scene edit: nothing to undo, and no event either.
    EXPECT_EQ(stack()->count(), 0);

    // Two nodes: nothing happens, silently.
    OSG::NodeRecPtr other = makeNamedGroup("other", scene);
    other->setCore(OSG::Transform::create());
    select({mover, other});
    VyrTest::LogCapture log;
    // Called directly with two nodes selected; the beacon set before must stay.
    factory.attachCamera();
    EXPECT_EQ(camera()->getBeacon(), mover.get());
    EXPECT_FALSE(log.contains("attachCamera"));
}

TEST_F(FactoryTreeSlotsTest, AttachCameraWithoutAViewerIsReported)
{
    OSG::NodeRecPtr mover = makeNamedGroup("mover", scene);
    mover->setCore(OSG::Transform::create());
    contentChanged();
    select({mover});
    VyrTest::LogCapture log;
    // The menu entry is offered even though no viewer is loaded; the missing viewer shows only
    // when the request runs, as a log message.
    ASSERT_TRUE(trigger({"Attach Default Camera"}, mover));
    EXPECT_TRUE(log.contains("CommandFactory::attachCamera: No viewer"));
    EXPECT_EQ(stack()->count(), 0);
}

} // namespace
