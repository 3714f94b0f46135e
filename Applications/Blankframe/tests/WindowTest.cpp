// The minimal viewer program's window: its form, the central viewer, the plug-ins' contributions,
// options, scene and layout slots, full screen and shutdown.

#include "BlankframeTestWindow.h"

#include "ConsoleWidget.h"
#include "KernelAPI.h"
#include "ModelRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>

#include <filesystem>

namespace {

using VyrTest::called;
using VyrTest::callsOf;
using VyrTest::entries;
using VyrTest::submenuTitled;

// Checks what the constructor leaves behind, in its own order: form, console, central viewer and
// model, plug-in contributions, then navigation and selection.
TEST_F(BlankframeTest, BuildsItsFormAndTakesInThePlugins)
{
    auto window = makeWindow();
    EXPECT_EQ(window->objectName(), "BlankframeClass");
    EXPECT_EQ(window->windowTitle(), "Blankframe");
    // The lists are compared entry by entry, so a changed order, a missing "&" or an extra menu
    // fails just as a missing one does.
    EXPECT_EQ(entries(window->m_MenuBar), (QStringList{"&File", "&View", "&Plugins", "&Window", "&Undo", "&Help"}));
    EXPECT_EQ(entries(window->m_MenuFile),
              (QStringList{"&Load...", "&Add files to Scene ...", "&Save...", "", "E&xit"}));
    EXPECT_EQ(entries(window->m_MenuWindow),
              (QStringList{"Load Layout", "Save Layout", "Load Layout From File ...", "Save Layout As ...",
                           "Full Screen", "Render Window Full Screen"}));
    EXPECT_FALSE(window->m_MenuHelp->isEnabled());
    EXPECT_EQ(window->m_MainToolBar->windowTitle(), "System");
    EXPECT_EQ(entries(window->m_MainToolBar),
              (QStringList{"&Load...", "&Add files to Scene ...", "&Save...", "", "E&xit"}));
    for (QAction* action :
         {window->m_ActionLoad, window->m_ActionAddToScene, window->m_ActionSave, window->m_ActionExit})
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_EQ(window->tabWidget->tabText(0), "Console");
    EXPECT_EQ(window->tabWidget->currentIndex(), 0);

    // The console shows this run's log file, named after the program prefix.
    ConsoleWidget* console = window->getConsole();
    // Stops the test here on null, because the lines below call through the pointer.
    ASSERT_TRUE(console);
    EXPECT_TRUE(window->tabConsole->isAncestorOf(console));
    const std::filesystem::path logFile(console->getLogFilePath());
    EXPECT_TRUE(std::filesystem::exists(logFile));
    // With start position 0, rfind can only match at the very beginning, so 0 means "starts with
    // the prefix" and anything else gives npos.
    EXPECT_EQ(logFile.filename().string().rfind("#Harnwick_", 0), 0u) << logFile;

    // The viewer is the central widget and shows the default model; the Undo menu holds its undo
    // and redo actions only.
    IOSGViewer* viewer = window->getViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(window->centralWidget()->objectName(), "ViewerContainer");
    EXPECT_EQ(viewer->getWidget()->parentWidget(), window->centralWidget());
    ASSERT_TRUE(window->getModel());
    EXPECT_EQ(viewer->getModel(), window->getModel());
    // The registry hands out models by their base type; the cast brings the window's pointer to
    // that type, so that both sides compare as the same object.
    EXPECT_EQ(window->getKernel()->getModelRegistry()->findModel(ModelRegistry::defaultModelId()),
              std::static_pointer_cast<VyrModel>(window->getModel()));
    // A third entry, such as the clear action that Scenewright adds to its Undo menu, would fail
    // here.
    EXPECT_EQ(window->m_MenuUndo->actions().size(), 2);

    // The plug-ins' docks, menus and status bar; a second status bar is refused.
    EXPECT_EQ(entries(submenuTitled(window->m_MenuView, "TestViewer")), QStringList{"Test Viewer Panel"});
    EXPECT_TRUE(submenuTitled(window->m_MenuPlugins, "TestContributor"));
    EXPECT_TRUE(window->findChild<QDockWidget*>("Beta Panel"));
    QLabel* status = window->statusBar()->findChild<QLabel*>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Contributor status");
    // Holds because the constructor stores the adopted bar in m_StatusBar; otherwise the form's
    // pointer would still name the bar that was replaced.
    EXPECT_EQ(window->m_StatusBar, window->statusBar());
    // Counted, not just looked for, so that a repeated report fails too.
    EXPECT_EQ(log.count("Multiple status bars provided, only one supported."), 1u);

    // Navigation and selection are hooked into the viewer.
    EXPECT_TRUE(called(instance(*window, "Default"), "attachNavigator Test Viewer TestRenderView_TestViewer_Default"));
    EXPECT_TRUE(
        called(instance(*window, "TestPickmark_Default"), "createInputMapper TestRenderView_TestViewer_Default model"));
    EXPECT_FALSE(log.contains("Failed to get the default viewer plugin"));
}

// Starts the window with both options, then reads the configuration file that its shutdown leaves
// behind.
TEST_F(BlankframeTest, FullscreenAndLoadFileOptionsWithoutWritingTheFileBack)
{
    const std::string scene = sceneFile("optioned");
    std::string configFile;
    {
        // The window lives in an inner block because the file is checked after the destructor has
        // run; the path is copied out beforehand, as the window can't be asked for it later.
        auto window = makeWindow({"--fullscreen", "--loadFile", scene});
        configFile = window->getConfigFilePath();
        EXPECT_NE(configFile.find("/Blankframe/"), std::string::npos) << configFile;
        EXPECT_TRUE(window->m_ActionFullScreen->isChecked());
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(window->m_ActionFullScreen->shortcut(), QKeySequence(Qt::Key_F11));
        EXPECT_EQ(window->m_ActionRenderWindowFullScreen->shortcut(), QKeySequence(Qt::Key_F10));
        EXPECT_EQ(loaded(window->getModel().get()), std::vector<std::string>{"optioned"});
        EXPECT_TRUE(window->isSceneLoaded());
        // Loading a file also resets the view, here on the way from the options through loadFile.
        EXPECT_TRUE(called(instance(*window, "TestViewer_Default"), "resetView"));

        window->m_ActionFullScreen->setChecked(false);
        EXPECT_FALSE(window->isFullScreen());
        // Left switched on at the end, so that the line expected below stands for the last state
        // of the switch and not for a value that was turned off again.
        window->m_ActionFullScreen->setChecked(true);
    }
    // The switch is kept for the next start; the file is not, or every start would load it again.
    EXPECT_EQ(VyrTest::readFile(configFile), "fullscreen=\n");
}

// Drives the load, add and save slots with scripted dialog answers and compares the scene after
// each step.
TEST_F(BlankframeTest, LoadsAddsAndSavesThroughFileDialogs)
{
    auto window = makeWindow();
    IOSGModel* model = window->getModel().get();
    // The answers are used up in order, one per dialog: "a" goes to Load and "b" to Add.
    dialogs->fileAnswers = {QString::fromStdString(sceneFile("a")), QString::fromStdString(sceneFile("b"))};
    // Through the form's actions, as the menu and the tool bar trigger them.
    window->m_ActionLoad->trigger();
    // Load replaces and leaves "a"; adding then gives "a", "b". Had this action replaced the scene
    // too, only "b" would remain.
    window->m_ActionAddToScene->trigger();
    EXPECT_EQ(loaded(model), (std::vector<std::string>{"a", "b"}));

    // The first request is the one Load made. The reference is used only before the next dialog
    // opens, since a growing list could move its entries.
    const VyrTest::ScriptedDialogs::FileRequest& request = dialogs->fileRequests.front();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.caption, "Load Scene or Model...");
    EXPECT_EQ(request.filter, "Test scene (*.tscn);;All Files (*.*);;All Supported Files (*.tscn)");
    EXPECT_EQ(request.selectedFilter, "All Files (*.*)");

    // Load replaces the scene; a cancelled dialog changes nothing.
    dialogs->fileAnswers = {QString::fromStdString(sceneFile("c"))};
    // This call takes the only answer, "c". The two calls further down find none left and so
    // behave like cancelled dialogs.
    window->load();
    EXPECT_EQ(loaded(model), std::vector<std::string>{"c"});
    // The scene alone would not show a command that loaded nothing; the unchanged count proves
    // that no command was pushed.
    const int commands = model->getUndoStack()->count();
    window->load();
    window->addFilesToSceneSlot();
    EXPECT_EQ(loaded(model), std::vector<std::string>{"c"});
    EXPECT_EQ(model->getUndoStack()->count(), commands);

    // There is no writer plug-in: the save is asked for and its failure logged.
    const std::string target = dir.str() + "/saved.osb";
    dialogs->fileAnswers = {QString::fromStdString(target)};
    window->m_ActionSave->trigger();
    EXPECT_TRUE(dialogs->fileRequests.back().save);
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Save Scene or Model as...");
    EXPECT_EQ(dialogs->fileRequests.back().selectedFilter, "All Files (*.*)");
    EXPECT_TRUE(log.contains("No writer plug-in for the suffix \"osb\""));
    // The failed save must not leave an empty file behind either.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(BlankframeTest, UndoAndRedoHaveNoShortcutKeys)
{
    auto window = makeWindow();
    expectUndoAndRedoWithoutKeys(*window, window->m_MenuUndo, window->getModel().get());
}

// Hides a panel after each save, so that only a layout really read back can make it visible again.
TEST_F(BlankframeTest, SavesAndRestoresItsOwnAndChosenLayouts)
{
    auto window = makeWindow();
    // Docks are found by their object name. The pointer belongs to this window and has to be
    // looked up again once the window is replaced.
    QDockWidget* panel = window->findChild<QDockWidget*>("Beta Panel");
    ASSERT_TRUE(panel);
    const QString dataFolder = QString::fromStdString(window->getApplicationDataDirectory());

    panel->show();
    window->m_ActionSave_Layout->trigger();
    EXPECT_TRUE(QFile::exists(dataFolder + "/BlankframeLayout.bin"));
    EXPECT_TRUE(QFile::exists(dataFolder + "/BlankframeGeometry.bin"));
    panel->hide();
    window->m_ActionLoad_Layout->trigger();
    // isHidden looks at the panel's own state, whereas isVisible would also depend on the main
    // window being shown.
    EXPECT_FALSE(panel->isHidden());

    // The next window of the program starts with that layout.
    window.reset();
    // The old window is destroyed before this line; a plain assignment would build the new one
    // first and have two program windows alive at once.
    window = makeWindow();
    panel = window->findChild<QDockWidget*>("Beta Panel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());

    const QString folder = QString::fromStdString(dir.str());
    dialogs->fileAnswers = {folder + "/mine.layout"};
    // One chosen name writes two files: "mine.layout" for the layout and, beside it,
    // "mine.geometry".
    window->m_ActionSave_Layout_As_File->trigger();
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Save UI Layout");
    // The first chosen-file dialog opens in the program's own folder, the value the constructor
    // gives m_layoutFolder.
    EXPECT_EQ(dialogs->fileRequests.back().folder, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFile::exists(folder + "/mine.layout"));
    EXPECT_TRUE(QFile::exists(folder + "/mine.geometry"));

    panel->hide();
    // Choosing the geometry file this time shows that either file of the pair is enough to load
    // both.
    dialogs->fileAnswers = {folder + "/mine.geometry"};
    window->m_ActionLoad_Layout_From_File->trigger();
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Load UI Layout");
    // The load dialog opens where the save went, because both slots share m_layoutFolder and the
    // save updated it.
    EXPECT_EQ(dialogs->fileRequests.back().folder, folder);
    EXPECT_FALSE(panel->isHidden());
}

// Runs the switch twice, once with the screen dialog accepted and once with it rejected.
TEST_F(BlankframeTest, RenderWindowFullScreenOnChosenScreens)
{
    auto window = makeWindow();
    IPlugin* viewer = instance(*window, "TestViewer_Default");
    QAction* action = window->m_ActionRenderWindowFullScreen;

    // Accepts the dialog without touching it, so the call checked below carries the screens it had
    // preselected.
    dialogs->onExec = [](QDialog&) { return int(QDialog::Accepted); };
    action->setChecked(true);
    EXPECT_TRUE(called(viewer, "setFullScreen 1 0"));
    action->setChecked(false);
    EXPECT_TRUE(called(viewer, "setFullScreen 0 "));

    // The accepted round recorded a "setFullScreen 1 0", which would fail the loop at the end if
    // it were kept.
    VyrTest::clearCallsOf(viewer);
    dialogs->onExec = [](QDialog&) { return int(QDialog::Rejected); };
    action->setChecked(true);
    // A rejected dialog takes the action's check mark back, so that the menu keeps matching the
    // real state.
    EXPECT_FALSE(action->isChecked());
    // Only calls that switch full screen on are ruled out; one with 0, as unchecking the action
    // may cause, is let through.
    for (const std::string& call : callsOf(viewer))
        EXPECT_NE(call.rfind("setFullScreen 1", 0), 0u) << call;
}

// Reads the order of the shutdown from the positions of its messages in the log.
TEST_F(BlankframeTest, ShutsDownInOrderAndLeavesTheViewerWidgetToItsPlugin)
{
    auto window = makeWindow();
    // A QPointer turns null by itself when its widget is deleted, so it can be asked after the
    // window is gone.
    QPointer<QWidget> viewerWidget = window->getViewer()->getWidget();
    // Drops the start-up messages, so that the positions below come from the shutdown alone.
    log.clear();
    window.reset();

    // The plug-in, not the window, deleted its widget.
    EXPECT_TRUE(viewerWidget.isNull());
    const int release = log.indexOf("TestCall TestPickmark releaseModels");
    const int detach = log.indexOf("TestCall TestNavigation detachNavigator TestRenderView_TestViewer_Default");
    const int config = log.indexOf("writing config file");
    const int destroy = log.indexOf("Destroy TestViewer...");
    // A message that was not logged has a negative position. With the first known to be at 0 or
    // later, the rising chain below also proves that the others exist: a missing one would break
    // its comparison.
    ASSERT_GE(release, 0);
    EXPECT_LT(release, detach);
    EXPECT_LT(detach, config);
    EXPECT_LT(config, destroy);
    // The viewer has to go while the scene graph still runs, which its last recorded call states.
    EXPECT_TRUE(log.contains("TestCall TestViewer_Default destroyed scene-graph-running"));
    EXPECT_EQ(QtApplication::getInstanceCount(), 0);
}

} // namespace
