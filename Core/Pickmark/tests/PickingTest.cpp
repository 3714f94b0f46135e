// Selection by clicking in a viewer's render view: real mouse and key events go through the input
// mapper that the plug-in creates with the shipped "Selection.xml" to the selection handler, whose
// commands land on the model's undo stack and whose model events make the view highlight the
// selection.

#include "ViewerTestSupport.h"

#include "HIInputMapper.h"
#include "HIManager.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"
#include "Pickmark.h"
#include "SelectionActionHandler.h"

#include "OSGCamera.h"
#include "OSGViewport.h"

#include <QTest>
#include <QUndoStack>

#include <filesystem>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

class Picking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = openViewer("Viewer_Default");
        view = window->getOSGRenderView();
        boxes = {addBoxAt(-1.8f), addBoxAt(0.f), addBoxAt(1.8f)};
        pickmark = std::make_unique<Pickmark>(nullptr, &env.kernel, &info);
        mapper = pickmark->createInputMapper(window->getRenderView(), window.get(), env.model, ConfigFileLocation());
        ASSERT_NE(mapper, nullptr);
        // The view keeps its camera at the start pose, in front of the three boxes.
        view->updateGL();
        // The viewer's own set-up may leave steps of its own on the stack.
        base = stack().count();
    }
    void TearDown() override
    {
        pickmark.reset();
        window.reset();
    }

    std::unique_ptr<OSGViewerWindow> openViewer(const std::string& name)
    {
        return showViewerWindow(env, 320, 200, name);
    }

    OSG::NodeRecPtr addBoxAt(float x)
    {
        OSG::NodeRecPtr box = addBox(*env.model, OSG::Color3f(1.f, 0.f, 0.f), 1.f);
        OSG::Matrix matrix;
        matrix.setTranslate(x, 0.f, -5.f);
        dynamic_cast<OSG::Transform*>(box->getParent()->getCore())->setMatrix(matrix);
        return box;
    }

    // The widget pixel where the world point appears in the viewer's view.
    static QPoint pixelOf(OSGViewerWindow& viewer, const OSG::Pnt3f& point)
    {
        OSG::Viewport* port = viewer.getViewport();
        OSG::Matrix toScreen;
        port->getCamera()->getWorldToScreen(toScreen, port->getPixelWidth(), port->getPixelHeight());
        const OSG::Pnt3f ndc = toScreen.multFull(point);
        const int x = port->getPixelLeft() + static_cast<int>((ndc[0] + 1.f) * 0.5f * port->getPixelWidth());
        const int fromBottom =
            port->getPixelBottom() + static_cast<int>((ndc[1] + 1.f) * 0.5f * port->getPixelHeight());
        return QPoint(x, viewer.getRenderView()->height() - 1 - fromBottom);
    }
    QPoint pixelOf(const OSG::NodeRecPtr& box)
    {
        OSG::Pnt3f centre(0.f, 0.f, 0.f);
        box->getToWorld().mult(centre, centre);
        return pixelOf(*window, centre);
    }

    void click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* on = nullptr)
    {
        QTest::mouseClick(on ? on : window->getRenderView(), Qt::LeftButton, modifiers, at);
    }
    void key(Qt::Key key) { QTest::keyClick(window->getRenderView(), key); }

    SetOfNodes selection() { return env.model->getSelectedNodes(); }
    bool selected(const OSG::NodeRecPtr& node)
    {
        SetOfNodes nodes = selection();
        return nodes.find(node) != nodes.end();
    }
    bool highlighted(const OSG::NodeRecPtr& node)
    {
        const SetOfNodes& nodes = view->getSelectionCopy();
        return std::any_of(nodes.begin(), nodes.end(), [&](const OSG::NodeRecPtr& n) { return n == node; });
    }
    QUndoStack& stack() { return *env.model->getUndoStack(); }
    // The steps pushed since the set-up, and the text of one of them.
    int pushed() { return stack().count() - base; }
    std::string step(int index) { return stack().text(base + index).toStdString(); }
    QPoint emptySpace() const { return QPoint(4, 4); }

    VyrTest::LogCapture log;
    Environment env;
    PluginInstanceInfo info{"Pickmark_Default"};
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    std::vector<OSG::NodeRecPtr> boxes;
    std::unique_ptr<Pickmark> pickmark;
    HI::InputMapper* mapper = nullptr;
    int base = 0;
};

TEST_F(Picking, ClicksSelectAddRemoveAndToggleThroughTheMapping)
{
    // Plain click on each box in turn: the selection is that box alone, one command each.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        click(pixelOf(boxes[i]));
        EXPECT_EQ(selection().size(), 1u) << i;
        EXPECT_TRUE(selected(boxes[i])) << i;
        EXPECT_TRUE(highlighted(boxes[i])) << i;
    }
    ASSERT_EQ(pushed(), 3);
    EXPECT_EQ(step(2), "Set Selected Nodes");

    // Shift adds, Ctrl toggles, Ctrl+Shift removes.
    click(pixelOf(boxes[0]), Qt::ShiftModifier);
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_EQ(step(3), "Add Nodes to Selection");
    click(pixelOf(boxes[1]), Qt::ControlModifier);
    EXPECT_EQ(selection().size(), 3u);
    EXPECT_TRUE(highlighted(boxes[1]));
    click(pixelOf(boxes[1]), Qt::ControlModifier);
    EXPECT_FALSE(selected(boxes[1]));
    EXPECT_FALSE(highlighted(boxes[1]));
    EXPECT_EQ(step(5), "Remove Nodes from Selection");
    click(pixelOf(boxes[2]), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selection().size(), 1u);
    EXPECT_TRUE(selected(boxes[0]));
    EXPECT_EQ(pushed(), 7);

    // Every step undoes alone: back to {0, 2}, then {0, 1, 2}.
    stack().undo();
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_TRUE(highlighted(boxes[2]));
    stack().undo();
    EXPECT_EQ(selection().size(), 3u);

    // A plain click replaces the three by one; undo gives the three back.
    click(pixelOf(boxes[1]));
    EXPECT_EQ(selection().size(), 1u);
    stack().undo();
    EXPECT_EQ(selection().size(), 3u);
}

TEST_F(Picking, KeysWalkTheSelectionThroughTheScene)
{
    click(pixelOf(boxes[0]));
    key(Qt::Key_PageDown);
    EXPECT_TRUE(selected(boxes[1]));
    key(Qt::Key_PageDown);
    EXPECT_TRUE(selected(boxes[2]));
    key(Qt::Key_PageUp);
    EXPECT_TRUE(selected(boxes[1]));
    EXPECT_TRUE(highlighted(boxes[1]));
    EXPECT_EQ(pushed(), 4);
}

// A click beside every object with add, remove or toggle keeps the selection and pushes nothing;
// a plain click there empties it, undoably.
TEST_F(Picking, MissKeepsTheSelectionUnlessThePickIsPlain)
{
    click(pixelOf(boxes[0]));
    click(pixelOf(boxes[1]), Qt::ShiftModifier);
    ASSERT_EQ(pushed(), 2);
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::ControlModifier | Qt::ShiftModifier}) {
        click(emptySpace(), modifiers);
        EXPECT_EQ(selection().size(), 2u);
        EXPECT_EQ(pushed(), 2);
    }
    click(emptySpace());
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(pushed(), 3);
    stack().undo();
    EXPECT_EQ(selection().size(), 2u);
}

// Gizmos, handles and the selection highlight live in the model's tool branch: a click through them
// selects the scene object behind.
TEST_F(Picking, ToolBranchIsNotPickable)
{
    OSG::NodeRecPtr gizmo = OSG::Node::create();
    gizmo->setCore(OSG::makeBoxGeo(3.f, 3.f, 0.1f, 1, 1, 1));
    OSG::TransformRecPtr place = OSG::Transform::create();
    OSG::Matrix matrix;
    matrix.setTranslate(0.f, 0.f, -2.f);
    place->setMatrix(matrix);
    OSG::NodeRecPtr placed = OSG::Node::create();
    placed->setCore(place);
    placed->addChild(gizmo);
    env.model->getToolsNode()->addChild(placed);

    click(pixelOf(boxes[1]));
    EXPECT_EQ(selection().size(), 1u);
    EXPECT_TRUE(selected(boxes[1]));
    // Again through the highlight of the selected box: toggling removes it.
    click(pixelOf(boxes[1]), Qt::ControlModifier);
    EXPECT_TRUE(selection().empty());
}

TEST_F(Picking, ReleasedModelsMakeClicksChangeNothing)
{
    click(pixelOf(boxes[0]));
    pickmark->releaseModels();
    click(pixelOf(boxes[1]));
    click(emptySpace());
    key(Qt::Key_PageDown);
    EXPECT_TRUE(selected(boxes[0]));
    EXPECT_EQ(pushed(), 1);
}

// A second viewer gets a mapper of its own; both are named after the handler "Selection" and keep
// apart files. Its view follows the selection made in it, though a forward pipeline of the first
// viewer registered for model events before it.
TEST_F(Picking, EveryViewerGetsItsOwnMapper)
{
    std::unique_ptr<OSGViewerWindow> second = openViewer("Viewer_2");
    second->getOSGRenderView()->updateGL();
    HI::InputMapper* other =
        pickmark->createInputMapper(second->getRenderView(), second.get(), env.model, ConfigFileLocation());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->getActionHandler(), mapper->getActionHandler());
    int named = 0;
    for (HI::InputMapper* each : env.kernel.getInputMapperRegistry()->getInputMappers())
        named += each->getActionHandler()->getName() == "Selection" ? 1 : 0;
    EXPECT_EQ(named, 2);

    OSG::Pnt3f centre(0.f, 0.f, 0.f);
    boxes[2]->getToWorld().mult(centre, centre);
    click(pixelOf(*second, centre), Qt::NoModifier, second->getRenderView());
    EXPECT_TRUE(selected(boxes[2]));
    const SetOfNodes& seen = second->getOSGRenderView()->getSelectionCopy();
    EXPECT_EQ(seen.size(), 1u);
    pickmark.reset();
    second.reset();
}

// Destroying the plug-in removes its mappers from the registry after saving their bindings.
TEST_F(Picking, DestructionRemovesAndSavesTheMappers)
{
    const ConfigFileLocation file = env.kernel.findConfigFile("Pickmark", "Selection.xml");
    pickmark.reset();
    for (HI::InputMapper* each : env.kernel.getInputMapperRegistry()->getInputMappers())
        EXPECT_NE(each->getActionHandler()->getName(), "Selection");
    EXPECT_TRUE(std::filesystem::exists(file.getUserPath()));
    EXPECT_NE(VyrTest::readFile(file.getUserPath()).find("PickSelectionToggleNode"), std::string::npos);
}

} // namespace
