// The viewer window: its viewer interface, its orientation state and the options it writes back,
// its keys when the user's bindings are refused, a window built without a default model, and a
// further window given a model of its own.

#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"
#include "TempDir.h"
#include "ViewerStubs.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <boost/uuid/nil_generator.hpp>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

std::string text(const OSG::Vec3f& v)
{
    std::ostringstream out;
    out << v[0] << " " << v[1] << " " << v[2];
    return out.str();
}

TEST(ViewerWindow, AxesAndDefaultViewAreCheckedAndWrittenBack)
{
    Environment env;
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    EXPECT_EQ(env.option<std::string>(ViewerOption::UpAxis), std::make_pair(std::string("Y_POS"), true));

    VyrTest::LogCapture log;
    for (auto [up, forward] : {std::pair{2, 2}, std::pair{2, -2}}) {
        window.setAxes(up, forward);
        EXPECT_EQ(window.getUpAxis(), 2);
        EXPECT_EQ(window.getForwardAxis(), -3);
    }
    EXPECT_EQ(log.count("invalid axes!"), 2u);
    window.setAxes(3, -2);
    EXPECT_EQ(env.option<std::string>(ViewerOption::UpAxis), std::make_pair(std::string("Z_POS"), false));
    EXPECT_EQ(env.option<std::string>(ViewerOption::ForwardAxis), std::make_pair(std::string("Y_NEG"), false));

    window.setDefaultView(OSG::Vec3f(1.f, 0.5f, 0.f));
    EXPECT_EQ(env.option<std::string>(ViewerOption::DefaultView), std::make_pair(std::string("1 0.5 0"), false));
    window.setDefaultView(OSG::Vec3f(0.f, 0.f, -1.f));
    EXPECT_EQ(env.option<std::string>(ViewerOption::DefaultView), std::make_pair(std::string("0 0 -1"), true));
}

TEST(ViewerWindow, ResetsNormaliseTheDefaultViewAndAvoidAParallelUp)
{
    Environment env;
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    struct Case
    {
        OSG::Vec3f defaultView;
        const char* view;
        const char* up;
    };
    for (const Case& c : {Case{{0.f, 0.f, -1.f}, "0 0 -1", "0 1 0"}, Case{{0.f, 2.f, 0.f}, "0 1 0", "0 0 -1"},
                          Case{{0.f, 0.f, 0.f}, "0 0 0", "0 1 0"}}) {
        window.setDefaultView(c.defaultView);
        window.resetView();
        EXPECT_EQ(text(window.getViewDirection()), c.view);
        EXPECT_EQ(text(window.getUpDirection()), c.up);
    }
    // A hidden window keeps the reset for its next showing.
    EXPECT_TRUE(window.isResetPending());
    window.QWidget::show();
    EXPECT_FALSE(window.isResetPending());
}

TEST(ViewerWindow, TheDefaultViewOptionNeedsThreeNumbers)
{
    VyrTest::LogCapture log;
    Environment bad({"--osg_viewer.defaultView=1 2"});
    OSGViewerWindow window(&bad.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    EXPECT_TRUE(log.contains("Invalid Vector: 1 2"));
    EXPECT_EQ(text(window.getDefaultView()), "0 0 -1");

    Environment good({"--osg_viewer.defaultView=0 -1 0", "--osg_viewer.upAxis=z", "--osg_viewer.forwardAxis=-y"});
    OSGViewerWindow other(&good.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    EXPECT_EQ(text(other.getDefaultView()), "0 -1 0");
    EXPECT_EQ(other.getUpAxis(), 3);
    EXPECT_EQ(other.getForwardAxis(), -2);
}

TEST(ViewerWindow, AWindowWithoutModelAnswersEveryOperationWithoutARenderView)
{
    Environment env({}, false);
    VyrTest::LogCapture log;
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    EXPECT_TRUE(log.contains("OSGViewerWindow::OSGViewerWindow: Failed to create OSGModel. Aborting."));
    EXPECT_EQ(window.getRenderView(), nullptr);
    EXPECT_EQ(window.getRenderWindow(), nullptr);
    EXPECT_EQ(window.getTreeView(), nullptr);
    window.setBackgroundColor(OSG::Color3f(1.f, 0.f, 0.f));
    window.setBackground(nullptr);
    EXPECT_TRUE(window.updateScene());
    window.repaint();
    EXPECT_EQ(window.getViewport(), nullptr);
    window.setNavigator(nullptr);
    EXPECT_EQ(window.getNavigator(), nullptr);
    OSG::Line line(OSG::Pnt3f(1.f, 2.f, 3.f), OSG::Vec3f(0.f, 0.f, 1.f));
    EXPECT_EQ(window.calcViewRay(line, 5, 5).getPosition(), OSG::Pnt3f(1.f, 2.f, 3.f));
    window.showCoordinateSystem(false);
    window.addRenderPipeline(nullptr);
    window.setStereoMode(1);
    window.renderViewHook();
    window.setFullScreen(true, {});
    window.resetViewUsingCurrentOrientation();
    EXPECT_TRUE(window.showWireframe(true));
    EXPECT_TRUE(window.showStatistic(true));
    EXPECT_GE(log.count("the viewer has no render view"), 10u);
}

// A user's "binding.xml" with one typo is refused: the shipped keys work in that session, and the
// file the window writes at its end holds them, the user's file kept beside it.
TEST(ViewerWindow, TheShippedKeysWorkWhenTheUsersBindingFileIsRefused)
{
    Environment env;
    std::string mine = VyrTest::readFile(VYR_BUILD_BIN_DIR "/../config/default/Scenescope/binding.xml");
    const std::string onW = "<m_key>87</m_key>";
    ASSERT_NE(mine.find(onW), std::string::npos);
    mine.replace(mine.find(onW), onW.size(), "<m_kez>87</m_kez>");
    const std::string user = env.dir.write("data/user/Scenescope/binding.xml", mine);

    VyrTest::LogCapture log;
    auto window = showViewerWindow(env);
    EXPECT_TRUE(log.contains("Failed loading '" + user + "'")) << ::testing::PrintToString(log.lines());
    QAction* wireframe = window->getToolBar()->actions().at(1);
    QTest::keyClick(window->getRenderView(), Qt::Key_W);
    EXPECT_TRUE(wireframe->isChecked());

    window.reset();
    const std::string written = VyrTest::readFile(user);
    EXPECT_NE(written.find(onW), std::string::npos) << written;
    EXPECT_NE(written.find("<m_key>83</m_key>"), std::string::npos) << written;
    EXPECT_EQ(VyrTest::readFile(user + ".refused"), mine);
}

// A render window that is not a render view: the viewer cannot put it into its splitter.
class OtherRenderWindow : public ViewerStubs::RenderWindow
{};

TEST(ViewerWindow, OnlyARenderViewReplacesTheRenderWindow)
{
    Environment env;
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    QWidget* view = window.getRenderView();
    ASSERT_NE(view, nullptr);
    VyrTest::LogCapture log;
    OtherRenderWindow other;
    window.setRenderWindow(&other);
    EXPECT_TRUE(log.contains("New render window is not an OSGRenderView"));
    EXPECT_EQ(window.getRenderView(), view);
    EXPECT_EQ(window.getRenderWindow(), dynamic_cast<IOSGRenderWindow*>(view));
}

// A further viewer is built like the default one, showing the default model, and is then given a
// model of its own, as a host opening a scene in another viewport does: each viewer goes on drawing
// its own model, and the step that shows the second model in its viewer is in that model's history.
TEST(ViewerWindow, ASecondViewerWithAModelOfItsOwnLeavesTheFirstDrawingItsModel)
{
    Environment env;
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
    auto first = showViewerWindow(env);

    std::shared_ptr<IOSGModel> model = OSGModel::create(env.kernel.getPluginFactory(), env.kernel.getEventSystem(),
                                                        "Second", boost::uuids::nil_uuid());
    env.kernel.getModelRegistry()->addModel(model);
    addBox(*model, OSG::Color3f(0.1f, 0.1f, 0.9f));
    auto second = showViewerWindow(env, 200, 160, "Second");
    const int defaultSteps = env.model->getUndoStack()->count();
    second->setModel(model);
    // The step that put the second model's scene into the second viewer's pipeline is the second
    // model's.
    EXPECT_EQ(env.model->getUndoStack()->count(), defaultSteps);
    EXPECT_EQ(model->getUndoStack()->count(), 1);

    FrameGrabber firstFrames(*first->getOSGRenderView()), secondFrames(*second->getOSGRenderView());
    // Each view draws its frame in turn, twice.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const QImage a = firstFrames.frame(), b = secondFrames.frame();
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        const QColor redBox = a.pixelColor(a.width() / 2, a.height() / 2);
        const QColor blueBox = b.pixelColor(b.width() / 2, b.height() / 2);
        EXPECT_TRUE(isReddish(redBox)) << redBox.name().toStdString();
        EXPECT_TRUE(blueBox.blue() > 150 && blueBox.red() < 80) << blueBox.name().toStdString();
    }
}

} // namespace
