// The render view in a viewer window under the test's X server: what its frames show, the selection
// highlight, the pipelines of the view, the camera options and the events it sends and follows.

#include "SlowMachine.h"
#include "ViewerTestSupport.h"

#include "CommandFactory.h"
#include "EventHandler.h"
#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "NodeDeleteSubtree.h"
#include "OSGViewerWindow.h"
#include "QtEventClassifier.h"
#include "RenderManager.h"
#include "SelectedNodesSet.h"

#include "OSGDrawnCopies.h"
#include "OSGName.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"
#include "OSGUNodeHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace ViewerTest;

namespace {

// Builds an indented listing of the subtree, two spaces per level: a node at depth 2 starts after
// four spaces. Meant as a failure message, so a missing node can be looked for in the tree as it
// really is.
std::string ModelTestDescribe(OSG::Node* node, int depth = 0)
{
    // An unnamed node gives a null name, and std::string must not be built from null, hence the
    // dash.
    std::string out = std::string(depth * 2, ' ') + (OSG::getName(node) ? OSG::getName(node) : "-") + "\n";
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        out += ModelTestDescribe(node->getChild(i), depth + 1);
    return out;
}

// Each test gets its own environment, window and frame grabber, so a selection, an option or an
// undo entry left by one test can't reach another.
class RenderView : public ::testing::Test
{
protected:
    // The arguments go to the environment before SetUp builds the window, so the options are
    // already in place when the view reads them. Fixtures that need other options derive and pass
    // them here.
    explicit RenderView(std::vector<std::string> arguments = {})
        : env(std::move(arguments))
    {}

    void SetUp() override
    {
        window = showViewerWindow(env);
        view = window->getOSGRenderView();
        // A fatal failure here keeps the test body from running, so the tests use view and grabber
        // without checking them again.
        ASSERT_NE(view, nullptr);
        grabber = std::make_unique<FrameGrabber>(*view);
    }
    void TearDown() override
    {
        // The grabber works on the window's view, so it goes before the window does.
        grabber.reset();
        window.reset();
    }

    // Integer division: an image 100 pixels wide is read at x = 50. The tests place their boxes so
    // that this pixel lies on them.
    QColor centre(const QImage& image) const { return image.pixelColor(image.width() / 2, image.height() / 2); }
    // Takes a plain function pointer, so a free function such as isReddish can be passed, but not
    // a lambda with captures. An image without pixels counts 0.
    static int countPixels(const QImage& image, bool (*test)(const QColor&))
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += test(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    // The event is taken by value, so stamping the model id changes only this copy. It goes
    // through the event system rather than straight to the view, so the other registered handlers
    // see it too.
    void sendModelEvent(ModelEvent event, const boost::uuids::uuid& id)
    {
        event.setModelId(id);
        env.kernel.getEventSystem()->dispatch(event);
    }

    // Declared first and therefore destroyed last: the window is built on this environment and
    // must not outlive it.
    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    // Not owned. It points to the window's view and is valid only as long as the window is.
    OSGRenderView* view = nullptr;
    std::unique_ptr<FrameGrabber> grabber;
};

// Checks one grabbed frame first, then the parts a newly built view is made of, and last that the
// tree view starts hidden and can be shown.
TEST_F(RenderView, DrawsTheModelThroughTheForwardPipelineOverTheGradient)
{
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
    const QImage frame = grabber->frame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(isReddish(centre(frame))) << centre(frame).name().toStdString();
    // Light grey below, dark grey above.
    const QColor top = frame.pixelColor(2, 2), bottom = frame.pixelColor(2, frame.height() - 3);
    // Both samples lie two pixels in from the left edge, clear of the box in the middle, so they
    // show the background alone.
    EXPECT_LT(top.red(), 90);
    EXPECT_GT(bottom.red(), 170);

    // The view's parts as it was built.
    ASSERT_EQ(window->getRenderPipelines().size(), 1u);
    EXPECT_EQ(view->getWindow()->getNPorts(), 2u);
    // The coordinate system overlay has a viewport of its own, the second of the window's two.
    EXPECT_EQ(view->getWindow()->getPort(1), view->getCoordinateSystemOverlay().getViewport());
    EXPECT_STREQ(OSG::getName(view->getCamera()), "Viewer_Default_DefaultCamera");
    EXPECT_NE(OSGU::findNodeByName(env.model->getBeaconsNode(), "Viewer_Default_DefaultCamera_Beacon", false), nullptr)
        << ModelTestDescribe(env.model->getRootNode());
    EXPECT_TRUE(view->isRedrawTimerActive());
    EXPECT_EQ(view->getRedrawTimerInterval(), 40);
    std::vector<std::string> texts;
    for (QAction* action : window->getToolBar()->actions())
        texts.push_back(action->text().toStdString());
    // The order is compared as well as the texts. Other tests fetch the wireframe action as entry
    // 1 of this toolbar, so a new action in front of it would break them.
    EXPECT_EQ(texts, (std::vector<std::string>{"Show TreeView", "Show Wireframe", "Show Statistics",
                                               "View entire Scene", "Reset View", "Debugging", "Screenshot"}));
    EXPECT_EQ(window->getSplitter()->widget(1), view);
    ASSERT_NE(window->getTreeView(), nullptr);
    // isHidden reports the widget's own hide state. isVisible would also depend on whether its
    // parents are on screen.
    EXPECT_TRUE(window->getSplitter()->widget(0)->isHidden());
    window->showTreeview(true);
    EXPECT_FALSE(window->getSplitter()->widget(0)->isHidden());
}

// A box's material with a shader program of its own: the program is tried by the driver on the
// window's own X display before the view compiles it, passes, and draws (its colour, not the
// material's, which fixed function would show).
TEST_F(RenderView, AShaderProgramIsTriedOnTheWindowsDisplayAndDraws)
{
    OSG::NodeRecPtr box = addBox(*env.model, OSG::Color3f(0.1f, 0.9f, 0.1f));
    OSG::SimpleSHLChunkRecPtr program = OSG::SimpleSHLChunk::create();
    // ftransform keeps the box where fixed function would put it, so the centre pixel is still on
    // the box and only the colour tells the two apart.
    program->setVertexProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
    program->setFragmentProgram("#version 120\nvoid main() { gl_FragColor = vec4(0.9, 0.1, 0.1, 1.0); }\n");
    auto* geometry = dynamic_cast<OSG::Geometry*>(box->getCore());
    ASSERT_NE(geometry, nullptr);
    auto* material = dynamic_cast<OSG::SimpleMaterial*>(geometry->getMaterial());
    ASSERT_NE(material, nullptr);
    material->addChunk(program);
    // The added chunk has to be committed before the frame is grabbed, so that the frame works
    // with the changed material.
    OSG::commitChanges();
    // Opened before the frame, because the program is tried while the frame is drawn and a refusal
    // would be logged then.
    VyrTest::LogCapture log;
    const QImage frame = grabber->frame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(isReddish(centre(frame))) << centre(frame).name().toStdString();
    EXPECT_FALSE(log.contains("is not compiled"));
}

// A part the undo history keeps out of the scene is in no view: the view's frame lets its buffers go,
// and the undo that brings it back has it drawn again.
TEST_F(RenderView, WhatTheUndoHistoryKeepsLeavesNoBuffersInTheView)
{
    OSG::NodeRecPtr box = addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
    // addBox returns the node that holds the geometry. Its parent places it, and that parent is
    // what gets deleted below.
    OSG::NodeRecPtr placed = box->getParent();
    EXPECT_TRUE(isReddish(centre(grabber->frame())));
    // The starting point: without bytes held here, the zero after the deletion would prove
    // nothing.
    EXPECT_GT(OSG::getDrawnCopyBytes({box}), 0u);

    ASSERT_TRUE(MODCMD::executeNodeDeleteSubtree(env.model.get(), env.model->getSceneNode(), placed));
    // This grab is also the step that frees the buffers, so it must come before the byte count is
    // read.
    EXPECT_FALSE(isReddish(centre(grabber->frame())));
    EXPECT_EQ(OSG::getDrawnCopyBytes({box}), 0u);

    // The box pointer has kept the same node throughout, so the counts before and after the undo
    // speak of one object.
    env.model->getUndoStack()->undo();
    EXPECT_TRUE(isReddish(centre(grabber->frame())));
    EXPECT_GT(OSG::getDrawnCopyBytes({box}), 0u);
}

TEST_F(RenderView, BackgroundSettersShowInTheNextFrame)
{
    // One plain colour takes the place of the gradient, so a corner pixel is enough: almost full
    // blue and hardly any red.
    window->setBackgroundColor(OSG::Color3f(0.f, 0.f, 1.f));
    const QColor corner = grabber->frame().pixelColor(2, 2);
    EXPECT_GT(corner.blue(), 240);
    EXPECT_LT(corner.red(), 10);
}

TEST_F(RenderView, SelectedNodesGetRedBoxEdgesOrAnOverlay)
{
    // The orientation gizmo's red X axis would count as highlight.
    window->showCoordinateSystem(false);
    // The box is blue, so a red pixel can only come from the highlight. The count of 0 before
    // selecting confirms that.
    OSG::NodeRecPtr box = addBox(*env.model, OSG::Color3f(0.1f, 0.1f, 0.9f), 1.f);
    OSG::NodeRecPtr coreless = OSG::Node::create();
    env.model->getSceneNode()->addChild(coreless);
    EXPECT_EQ(countPixels(grabber->frame(), isReddish), 0);

    // Starts before the command, since the report about the coreless node comes while the
    // selection is being applied.
    VyrTest::LogCapture log;
    SetOfNodes selection;
    selection.insert(box);
    selection.insert(coreless);
    ASSERT_TRUE(MODCMD::executeSelectedNodesSet(env.model.get(), selection));
    // The coreless node is reported and left out; the box gets its 12 edges.
    EXPECT_TRUE(log.contains("Node has no Core"));
    OSG::NodeRecPtr boxes = OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_BBOXES", false);
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->getTravMask(), OSGRenderView::HighlightMask);
    // Two nodes were selected but only one has a core, so there is one child.
    ASSERT_EQ(boxes->getNChildren(), 1u);
    const QImage withBoxes = grabber->frame();
    EXPECT_GT(countPixels(withBoxes, isReddish), 40);
    // Edges only: the middle of the box keeps its own colour while red pixels appear elsewhere in
    // the frame.
    EXPECT_FALSE(isReddish(centre(withBoxes)));

    // Changing the mode rebuilds the highlight for the present selection without another command:
    // the edge boxes go and the overlay comes.
    view->switchHighlightMode(1);
    EXPECT_EQ(OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_BBOXES", false), nullptr);
    EXPECT_NE(OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_OVERLAY", false), nullptr);
    const QColor overlaid = centre(grabber->frame());
    // The box's own red is 0.1, about 26 of 255, so a value above 90 must come from the overlay.
    // The blue that remains shows that the box is still seen through it.
    EXPECT_GT(overlaid.red(), 90) << overlaid.name().toStdString();
    EXPECT_GT(overlaid.blue(), 60) << overlaid.name().toStdString();

    // An empty selection has to take the highlight node away, not just leave it without children.
    ASSERT_TRUE(MODCMD::executeSelectedNodesSet(env.model.get(), SetOfNodes()));
    EXPECT_EQ(OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_OVERLAY", false), nullptr);
}

TEST_F(RenderView, ModelEventsOfItsOwnModelRefreshTheViewAndReachLaterHandlers)
{
    // Registered after the view's own handler. Returning false leaves an event open to further
    // handlers, and the counter shows whether the view let each one through.
    struct Recorder : EventHandler
    {
        explicit Recorder(EventSystem* events)
            : EventHandler(events, "Recorder", EventType::Model)
        {}
        bool handleEvent(Event&) override
        {
            ++seen;
            return false;
        }
        int seen = 0;
    } later(env.kernel.getEventSystem());

    OSG::NodeRecPtr box = addBox(*env.model, OSG::Color3f(0.1f, 0.1f, 0.9f), 1.f);
    SetOfNodes selection;
    selection.insert(box);
    // Set straight on the model, without the command, so the view's copy stays empty until an
    // event tells it to update.
    env.model->setSelectedNodes(selection);

    // Another model's selection change leaves the view's copy alone.
    sendModelEvent(ModelEvent::initKind2(), boost::uuids::uuid{{1}});
    EXPECT_TRUE(view->getSelectionCopy().empty());
    // Kind 0 with value 0 copies the selection without building the highlight; value 1 builds it.
    sendModelEvent(ModelEvent::initKind0(0), env.model->getId());
    EXPECT_EQ(view->getSelectionCopy().size(), 1u);
    EXPECT_EQ(OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_BBOXES", false), nullptr);
    sendModelEvent(ModelEvent::initKind0(1), env.model->getId());
    EXPECT_NE(OSGU::findNodeByName(env.model->getToolsNode(), "SELECTED_NODES_BBOXES", false), nullptr);
    // All three events arrive, the other model's among them: the view ignores that one but does
    // not stop it.
    EXPECT_EQ(later.seen, 3);

    Event pipelineEvent;
    pipelineEvent.type = EventType::Pipeline;
    // Called directly, not dispatched: a type other than Model must also come back as not
    // consumed.
    EXPECT_FALSE(view->handleEvent(pipelineEvent));
}

TEST_F(RenderView, ResizingSendsTheNewSizeAndTheViewAsSource)
{
    struct ResizeRecorder : EventHandler
    {
        explicit ResizeRecorder(EventSystem* events)
            : EventHandler(events, "ResizeRecorder", EventType::Resize)
        {}
        bool handleEvent(Event& event) override
        {
            // Type, a reserved 64-bit field, width and height, the source.
            struct Record : Event
            {
                std::uint64_t reserved;
                std::int32_t width, height;
                QGLWidget* source;
            };
            const auto& record = static_cast<Record&>(event);
            sizes.emplace_back(record.width, record.height);
            source = record.source;
            return false;
        }
        std::vector<std::pair<int, int>> sizes;
        QGLWidget* source = nullptr;
    } recorder(env.kernel.getEventSystem());

    view->resize(123, 77);
    grabber->frame();
    ASSERT_FALSE(recorder.sizes.empty());
    // Only the last size is compared, because showing and laying out the window may send others
    // before it.
    EXPECT_EQ(recorder.sizes.back(), std::make_pair(123, 77));
    EXPECT_EQ(recorder.source, view);
}

TEST_F(RenderView, AKeyBoundToToggleWireframeTogglesItThroughAnUndoableCommand)
{
    QUndoStack* undo = env.model->getUndoStack();
    // Taken as a base, so commands already on the stack don't matter.
    const int before = undo->count();
    QAction* wireframe = window->getToolBar()->actions().at(1);
    // Action 0 toggles wireframe. Each call pushes one command of its own, so switching on and off
    // again leaves two entries rather than none.
    window->handleAction(0, 0, 0, nullptr);
    EXPECT_TRUE(wireframe->isChecked());
    EXPECT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(undo->count() - 1).toStdString(), "Toggle Wireframe Rendering");
    window->handleAction(0, 0, 0, nullptr);
    EXPECT_FALSE(wireframe->isChecked());
    EXPECT_EQ(undo->count(), before + 2);
    undo->undo();
    // Undo moves the index back but keeps the command for redo: the count stays at before + 2
    // while the index falls to before + 1.
    EXPECT_EQ(undo->index(), before + 1);
    // A number with no action behind it is answered with false.
    EXPECT_FALSE(window->handleAction(7, 0, 0, nullptr));

    EXPECT_FALSE(view->isStatisticsShown());
    // Action 1 toggles the statistics, which are a foreground of the view's viewport: first in the
    // list while shown, taken out when hidden.
    window->handleAction(1, 0, 0, nullptr);
    EXPECT_TRUE(view->isStatisticsShown());
    EXPECT_EQ(view->getViewport()->getMFForegrounds()->findIndex(view->getStatisticsForeground()), 0);
    grabber->frame();
    window->handleAction(1, 0, 0, nullptr);
    EXPECT_FALSE(view->isStatisticsShown());
    EXPECT_EQ(view->getViewport()->getMFForegrounds()->size(), 0u);
}

// "Show Statistics" draws one block over the frame, once, after all of its passes, with the frame's
// own figures: the draw rate is measured and the counts are the scene's, not the last pass's.
TEST_F(RenderView, StatisticsShowTheFiguresOfTheWholeFrameOnce)
{
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
    ASSERT_TRUE(view->showStatistics());
    OSG::SimpleStatisticsForeground* statistics = view->getStatisticsForeground();
    // The second round shows that the figures start afresh: totals carried over would give 24
    // triangles instead of 12.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        grabber->frame();
        const std::string drawn = statistics->getDrawnText();
        std::map<std::string, std::string> figures;
        std::istringstream lines(drawn);
        for (std::string line; std::getline(lines, line);) {
            // Each line is split at its first colon, and the name loses its indent while the value
            // keeps its leading space. A line "  tris: 12" gives the key "tris" and the value "
            // 12".
            const std::size_t colon = line.find(':');
            const std::size_t start = line.find_first_not_of(' ');
            ASSERT_NE(colon, std::string::npos) << line;
            // emplace refuses a key that is already there, so a second block in the same text
            // fails here.
            EXPECT_TRUE(figures.emplace(line.substr(start, colon - start), line.substr(colon + 1)).second)
                << "one block: each figure once: " << drawn;
        }
        EXPECT_EQ(figures.size(), 12u) << drawn;
        EXPECT_EQ(figures["tris"], " 12") << "the box's triangles, once per frame";
        // Six faces with four corners each make 24 vertices, and two triangles a face make the 12
        // above.
        EXPECT_EQ(figures["verts"], " 24") << drawn;
        EXPECT_GT(std::stod(figures["Draw FPS"]), 0.0) << drawn;
        EXPECT_GT(std::stod(figures["Trav FPS"]), 0.0) << drawn;
        EXPECT_GE(std::stoi(figures["State changes"]), 1) << drawn;
        // Counted: the frame's one budget paid for the text image once, not once per pass.
        const OSG::Image* image = statistics->getTextImage();
        ASSERT_NE(image, nullptr);
        // The budget must equal one image's width times height. Drawing the text in two passes
        // would spend twice that.
        EXPECT_EQ(view->getRenderAction()->getFrameBudget().getSpent(OSG::FrameBudget::TextPixels),
                  OSG::UInt64(image->getWidth()) * OSG::UInt64(image->getHeight()))
            << "drawn once per frame";
    }
    ASSERT_TRUE(view->hideStatistics());
}

// The build tree's default folder holds the shipped bindings.
TEST_F(RenderView, TheShippedKeysToggleWireframeAndStatistics)
{
    // Entry 1 of the toolbar is "Show Wireframe".
    QAction* wireframe = window->getToolBar()->actions().at(1);
    QTest::keyClick(view, Qt::Key_W);
    EXPECT_TRUE(wireframe->isChecked());
    QTest::keyClick(view, Qt::Key_S);
    EXPECT_TRUE(view->isStatisticsShown());
    // The second press turns wireframe off again, so the key toggles and does not merely switch
    // on.
    QTest::keyClick(view, Qt::Key_W);
    EXPECT_FALSE(wireframe->isChecked());
}

TEST_F(RenderView, FullScreenIsAnActiveWindowSkippingMissingScreensAndReturnsToTheSplitter)
{
    VyrTest::LogCapture log;
    testing::internal::CaptureStdout();
    // Screen 0 exists and 7 does not: the missing one is logged and the view still goes to the
    // other.
    window->setFullScreen(true, {0, 7});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.contains("OSGRenderView::setFullScreen Desktop 7 not found."));
    // Without a parent the view is a top-level window, which it must be to cover the screen.
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(view->geometry(), QGuiApplication::primaryScreen()->geometry());
    // It takes the keys at once, the host's key that leaves it among them.
    EXPECT_TRUE(QTest::qWaitForWindowActive(view, VyrTest::WindowWaitMilliseconds));
    window->setFullScreen(false, {});
    EXPECT_EQ(view->parentWidget(), window->getSplitter());
    // Back at its old place, index 1, with the tree view's widget before it at 0.
    EXPECT_EQ(window->getSplitter()->indexOf(view), 1);
}

// --- pipelines ---------------------------------------------------------------------------------------------

TEST_F(RenderView, EveryRenderModeDrawsTheScene)
{
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
    // The mode box is looked for under the window first, then in the settings panel, which need
    // not be a child of the window.
    auto* modes = window->findChild<QComboBox*>("renderModeComboBox", Qt::FindChildrenRecursively);
    if (!modes)
        modes = view->getSettingsPanel()->findChild<QComboBox*>("renderModeComboBox");
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(modes->count(), 2);
    EXPECT_EQ(modes->itemText(0).toStdString(), "FORWARD");
    // Filled in the FORWARD round, so that the modes after it can be compared with the plain
    // picture.
    QColor forwardCentre;
    for (const std::string& mode : env.kernel.getRenderManager()->getPipelineNames()) {
        SCOPED_TRACE(mode);
        view->selectRenderPipeline(mode);
        // Selecting a mode replaces the pipeline instead of adding one.
        ASSERT_EQ(window->getRenderPipelines().size(), 1u);
        EXPECT_EQ(modes->currentText().toStdString(), mode);
        const QImage frame = grabber->frame();
        const QColor middle = centre(frame), beside = frame.pixelColor(2, frame.height() / 2);
        if (mode == "FORWARD" || mode == "TESTING") {
            // The scene as it is, over the view's gradient.
            EXPECT_TRUE(isReddish(middle)) << middle.name().toStdString();
            EXPECT_LT(frame.pixelColor(2, 2).red(), 90);
        } else if (mode == "HDR") {
            // Tone-mapped: still the red box, no channel driven to its end.
            EXPECT_GT(middle.red(), middle.green() + 40) << middle.name().toStdString();
            EXPECT_LT(middle.red(), 255);
        } else {
            // Coloured by a vertex attribute through a colour map: no longer the box's own red.
            EXPECT_FALSE(isReddish(middle) && middle == forwardCentre) << middle.name().toStdString();
        }
        // The box must stand out from the background at the same height. A frame of one flat
        // colour fails here in each mode.
        EXPECT_NE(middle, beside);
        if (mode == "FORWARD")
            forwardCentre = middle;
    }
}

TEST_F(RenderView, SeveralPipelinesShowMultipleWhichNeverReachesTheRenderManager)
{
    RenderManager* manager = env.kernel.getRenderManager();
    int exitCode = -1;
    // The exit function is replaced by one that only records its code, so exitCode stays -1 for as
    // long as the manager does not ask to exit.
    manager->setExitFunction([&](int code) { exitCode = code; });
    auto* modes = view->getSettingsPanel()->findChild<QComboBox*>("renderModeComboBox");
    ASSERT_NE(modes, nullptr);
    const int plainCount = modes->count();

    auto make = [&](const char* mode) {
        return manager->createRenderPipeline(mode, &env.kernel, env.model->getSceneNode(), view->getCamera(),
                                             view->getViewBackground());
    };
    window->addRenderPipeline(make("TESTING"));
    window->addRenderPipeline(make("FORWARD"));
    window->addRenderPipeline(make("FORWARD"));
    std::vector<std::string> names;
    for (IRenderPipeline* pipeline : window->getRenderPipelines())
        names.push_back(pipeline->getName());
    // The view's own pipeline and the three added ones.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_NE(names[1], names[0]);
    // A name already taken gets a number: the two added FORWARD pipelines become _1 and _2 of the
    // first, while TESTING keeps a name of its own.
    EXPECT_EQ(names[2], names[0] + "_1");
    EXPECT_EQ(names[3], names[0] + "_2");
    // MULTIPLE is an extra entry that exists only while there are several pipelines. It names no
    // real pipeline.
    EXPECT_EQ(modes->count(), plainCount + 1);
    EXPECT_EQ(modes->currentText().toStdString(), "MULTIPLE");
    // Each pipeline renders under its own mask.
    grabber->frame();

    // Acts with the mode box standing on MULTIPLE. That must change nothing: no exit and still
    // four pipelines.
    view->switchRenderer();
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(window->getRenderPipelines().size(), 4u);
    view->selectRenderPipeline("MULTIPLE");
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(window->getRenderPipelines().size(), 4u);

    // A real mode replaces all four pipelines by one, and the extra entry leaves the box again.
    view->selectRenderPipeline("FORWARD");
    ASSERT_EQ(window->getRenderPipelines().size(), 1u);
    EXPECT_EQ(modes->count(), plainCount);
    EXPECT_EQ(modes->findText("MULTIPLE"), -1);
    // The scene carries the new pipeline's mask through one undoable macro.
    EXPECT_EQ(env.model->getSceneNode()->getTravMask(), window->getRenderPipelines().front()->getTraversalMask());
    EXPECT_EQ(env.model->getUndoStack()->text(env.model->getUndoStack()->count() - 1).toStdString(),
              "subTreeSetTravMask");
}

TEST_F(RenderView, TheToolsPassDrawsTheFrontLayerOverTheScene)
{
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 2.f, -5.f);
    // A small green box behind the red one, in the tools branch's front layer.
    OSG::GeometryRecPtr geometry = OSG::makeBoxGeo(0.5f, 0.5f, 0.5f, 1, 1, 1);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    // Unlit, so the green stays near 0.9 of 255, about 229, whatever the lighting, well above the
    // 150 asked for below.
    material->setLit(false);
    material->setDiffuse(OSG::Color3f(0.1f, 0.9f, 0.1f));
    geometry->setMaterial(material);
    OSG::NodeRecPtr front = OSG::Node::create();
    front->setCore(geometry);
    OSG::TransformRecPtr place = OSG::Transform::create();
    OSG::Matrix matrix;
    matrix.setTranslate(0.f, 0.f, -9.f);
    place->setMatrix(matrix);
    OSG::NodeRecPtr placed = OSG::Node::create();
    placed->setCore(place);
    placed->addChild(front);
    // Hung under the tools node and not the scene node, since it is the tools pass that is tested.
    env.model->getToolsNode()->addChild(placed);

    // Without the front bit the box behind stays hidden; with it, it is drawn over the scene.
    placed->setTravMask(OSGRenderView::HighlightMask);
    EXPECT_TRUE(isReddish(centre(grabber->frame()))) << centre(grabber->frame()).name().toStdString();
    // Only the mask changes; node, place and material stay the same, so the different pixel is due
    // to the front layer alone.
    placed->setTravMask(OSGRenderView::FrontLayerMask);
    const QColor seen = centre(grabber->frame());
    EXPECT_GT(seen.green(), 150) << seen.name().toStdString();
}

// --- camera, headlight and options --------------------------------------------------------------------------

class RenderViewWithOptions : public RenderView
{
protected:
    // Given as command line texts, the way a host would pass them, so the parsing of the options
    // is covered too.
    RenderViewWithOptions()
        : RenderView({"--osg_viewer.far=50", "--osg_viewer.perspective.fov=60", "--osg_viewer.headlight=false"})
    {}
};

TEST_F(RenderViewWithOptions, OptionsReachTheCameraAndHeadlight)
{
    auto* camera = dynamic_cast<OSG::PerspectiveCamera*>(view->getCamera().get());
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getFar(), 50.f);
    // The option is in degrees and the camera in radians: 60 * pi / 180 = 1.0471976.
    EXPECT_NEAR(camera->getFov(), 1.0471976f, 1e-6);
    // No near option was given, so this is the default beside the values that were set.
    EXPECT_NEAR(camera->getNear(), 0.01f, 1e-7);
    EXPECT_FALSE(view->isHeadlightOn());
}

TEST_F(RenderView, CameraSettersWriteTheirOptionsBackMarkedWhenDefault)
{
    view->setCameraFOV(60.0);
    auto* camera = dynamic_cast<OSG::PerspectiveCamera*>(view->getCamera().get());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->getFov(), 1.0471976f, 1e-6);
    // The pair holds the value and whether it counts as the default. 60 is marked false, while 45
    // below is the default and is marked true although it was set by hand.
    EXPECT_EQ(env.option<double>(ViewerOption::Fov), std::make_pair(60.0, false));
    view->setCameraFOV(45.0);
    EXPECT_NEAR(camera->getFov(), 0.7853982f, 1e-6);
    EXPECT_EQ(env.option<double>(ViewerOption::Fov), std::make_pair(45.0, true));

    // No output on the standard output, only the log.
    testing::internal::CaptureStdout();
    view->setCameraNear(0.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FLOAT_EQ(view->getCamera()->getNear(), 0.5f);
    EXPECT_EQ(env.option<double>(ViewerOption::Near), std::make_pair(0.5, false));

    view->setHeadlightCheckBox(false);
    EXPECT_FALSE(view->isHeadlightOn());
    EXPECT_EQ(env.option<bool>(ViewerOption::Headlight), std::make_pair(false, false));
}

TEST_F(RenderView, CameraTypesSwitchKeepingNearFarAndBeacon)
{
    VyrTest::LogCapture log;
    // Kept for comparison: each new camera must hang on the same beacon node, or it would lose the
    // viewpoint.
    OSG::Node* beacon = view->getCamera()->getBeacon();
    // A far value that is not the default, so that finding 77 after a switch proves it was carried
    // over.
    view->setCameraFar(77.0);
    // setCameraType refuses the capitalised label and leaves the camera as it was. The wrapper
    // accepts it, and the option then holds the lower-case form.
    view->setCameraType("Orthographic");
    EXPECT_TRUE(log.contains("invalid camera type: Orthographic"));
    EXPECT_NE(dynamic_cast<OSG::PerspectiveCamera*>(view->getCamera().get()), nullptr);

    view->setCameraTypeWrapper("Orthographic");
    auto* orthographic = dynamic_cast<OSG::OrthographicCamera*>(view->getCamera().get());
    ASSERT_NE(orthographic, nullptr);
    EXPECT_EQ(orthographic->getBeacon(), beacon);
    EXPECT_FLOAT_EQ(orthographic->getFar(), 77.f);
    EXPECT_EQ(env.option<std::string>(ViewerOption::CameraType), std::make_pair(std::string("orthographic"), false));
    grabber->frame();

    view->setCameraTypeWrapper("Perspective");
    auto* perspective = dynamic_cast<OSG::PerspectiveCamera*>(view->getCamera().get());
    ASSERT_NE(perspective, nullptr);
    EXPECT_EQ(perspective->getBeacon(), beacon);
    EXPECT_FLOAT_EQ(perspective->getFar(), 77.f);
    // The new perspective camera has the default field of view, 45 degrees or 0.7853982 radians.
    EXPECT_NEAR(perspective->getFov(), 0.7853982f, 1e-6);
    EXPECT_EQ(env.option<std::string>(ViewerOption::CameraType), std::make_pair(std::string("perspective"), true));
}

// Does without the fixture, because the option has to be spoiled before the window is built and
// SetUp would build it too early.
TEST(RenderViewOptions, AnOptionOfAnotherTypeIsLoggedAndTheDefaultKept)
{
    // The variables map's own index operator is read-only, so the entry is written through its
    // std::map base.
    Environment env;
    // A host that declared the far plane as text.
    static_cast<std::map<std::string, boost::program_options::variable_value>&>(
        env.kernel.getVariablesMap())[ViewerOption::Far] =
        boost::program_options::variable_value(boost::any(std::string("far away")), false);
    VyrTest::LogCapture log;
    // Declared after the environment, so it is destroyed before it.
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    ASSERT_NE(window.getOSGRenderView(), nullptr);
    // The text can't be read as a number, so the camera gets the default far plane of 1000 and the
    // window is still built.
    EXPECT_FLOAT_EQ(window.getOSGRenderView()->getCamera()->getFar(), 1000.f);
    EXPECT_TRUE(log.contains(ViewerOption::Far)) << log.lines().size();
}

} // namespace
