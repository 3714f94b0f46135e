// The viewer program's window: its form, the central viewer, the plug-ins' contributions, options,
// scene and layout slots, full screen and stereo, further viewers and shutdown.

#include "ScenewrightTestWindow.h"

#include "ConsoleWidget.h"
#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "UndoHistory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>

#include <filesystem>
#include <fstream>

namespace {

using VyrTest::called;
using VyrTest::callsOf;
using VyrTest::entries;
using VyrTest::submenuTitled;

// Start-up without arguments must already give the complete window. The checks go from the form's
// own menus and tool bar to what the plug-ins add to it. Nothing is loaded and no dialog is
// answered, so whatever is found here comes from construction alone.
TEST_F(ScenewrightTest, BuildsItsFormAndTakesInThePlugins)
{
    auto window = makeWindow();
    EXPECT_EQ(window->objectName(), "ScenewrightClass");
    EXPECT_EQ(window->windowTitle(), "Vyr - Velmora");
    // The whole ordered list is compared, so adding, renaming or moving an entry means changing
    // the expectation with it.
    EXPECT_EQ(entries(window->m_MenuFile),
              (QStringList{"Load...", "Add files to Scene ...", "Save...", "", "Exit", "", "Load in New Vieport"}));
    EXPECT_EQ(entries(window->m_MenuBar), (QStringList{"File", "View", "Plugins", "Window", "Undo", "Help"}));
    EXPECT_EQ(window->m_MainToolBar->windowTitle(), "System");
    EXPECT_EQ(entries(window->m_MainToolBar), (QStringList{"Open File", "Add File", "Save File", "", "Exit", ""}));
    EXPECT_EQ(window->tabWidget->tabText(0), "Console");

    // The console shows this run's log file.
    ConsoleWidget* console = window->getConsole();
    // ASSERT rather than EXPECT where a pointer is used further down: the test ends here instead
    // of dereferencing null.
    ASSERT_TRUE(console);
    EXPECT_TRUE(window->tabConsole->isAncestorOf(console));
    const std::filesystem::path logFile(console->getLogFilePath());
    EXPECT_TRUE(std::filesystem::exists(logFile));
    // Searching backwards from position 0 can match at the very start only, so 0 means the file
    // name begins with the prefix; anything else gives npos.
    EXPECT_EQ(logFile.filename().string().rfind("#Vyr_", 0), 0u);

    // The viewer is the central widget and shows the default model.
    IOSGViewer* viewer = window->getDefaultViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(window->centralWidget()->objectName(), "ViewerContainer");
    EXPECT_EQ(viewer->getWidget()->parentWidget(), window->centralWidget());
    ASSERT_TRUE(window->getDefaultModel());
    EXPECT_EQ(viewer->getModel(), window->getDefaultModel());
    // The cast only brings both sides to one pointer type. What is compared is identity: the
    // registry must hold the very model the window shows, not an equal one.
    EXPECT_EQ(window->getKernel()->getModelRegistry()->findModel(ModelRegistry::defaultModelId()),
              std::static_pointer_cast<VyrModel>(window->getDefaultModel()));
    EXPECT_EQ(entries(window->m_MenuUndo).size(), 3);
    // LoadsAddsAndSavesThroughFileDialogs triggers this entry by its position, so it has to stay
    // the last one.
    EXPECT_EQ(entries(window->m_MenuUndo).last(), "Clear Undo-Cue");

    // The viewer's window is central, not docked; its panel is.
    EXPECT_TRUE(log.contains("(plugin 'TestViewer') already has a parent."));
    EXPECT_EQ(entries(submenuTitled(window->m_MenuView, "TestViewer")), QStringList{"Test Viewer Panel"});
    EXPECT_TRUE(submenuTitled(window->m_MenuPlugins, "TestContributor"));

    // The first plug-in status bar is taken, further ones are refused.
    QLabel* status = window->statusBar()->findChild<QLabel*>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Contributor status");
    EXPECT_EQ(window->m_StatusBar, window->statusBar());
    // The count is exact: the message must appear once for this set of test plug-ins, no more and
    // no less.
    EXPECT_EQ(log.count("Multiple status bars provided, only one supported."), 1u);

    // Navigation and selection are hooked into the viewer.
    EXPECT_TRUE(called(instance(*window, "Default"), "attachNavigator Test Viewer TestRenderView_TestViewer_Default"));
    EXPECT_TRUE(
        called(instance(*window, "TestPickmark_Default"), "createInputMapper TestRenderView_TestViewer_Default model"));
    EXPECT_FALSE(log.contains("Failed to get the default viewer plugin"));
}

// Options are followed through a whole run: given on the command line, applied to the window, then
// looked for in the config file. That file is read after the inner block because the window writes
// it while shutting down, so its path is kept outside the block.
TEST_F(ScenewrightTest, FullscreenAndLoadFileOptions)
{
    const std::string scene = sceneFile("optioned");
    std::string configFile;
    {
        auto window = makeWindow({"--fullscreen", "--loadFile", scene});
        configFile = window->getConfigFilePath();
        EXPECT_TRUE(window->m_ActionFullScreen->isChecked());
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(window->m_ActionFullScreen->shortcut(), QKeySequence(Qt::Key_F11));
        // The loaded scene is known by the name given to sceneFile, here "optioned".
        EXPECT_EQ(loaded(window->getDefaultModel().get()), std::vector<std::string>{"optioned"});
        EXPECT_TRUE(window->isSceneLoaded());
        EXPECT_TRUE(called(instance(*window, "TestViewer_Default"), "resetView"));
        // The option must be gone from the map while the window is still running, not just missing
        // from the file afterwards.
        EXPECT_EQ(window->getKernel()->getVariablesMap().count("loadFile"), 0u);

        window->m_ActionFullScreen->setChecked(false);
        EXPECT_FALSE(window->isFullScreen());
        // The action is left switched on, because its state at shutdown decides what the check
        // after the block finds in the config file.
        window->m_ActionFullScreen->setChecked(true);
    }
    // The switch is kept for the next start, the one-shot file is not.
    EXPECT_EQ(VyrTest::readFile(configFile), "fullscreen=\n");
}

// The viewer programs' own options are "fullscreen" and "loadFile" alone. The undo history keeps the
// model's own budget: a budget line left in "config.ini" is an unknown option like any other, warned
// about and not written back.
TEST_F(ScenewrightTest, TheUndoBudgetIsTheModelsOwnNotAnOption)
{
    // The option list comes from a static function, so this part needs no window.
    const boost::program_options::options_description options = QtApplication::viewerProgramOptions();
    std::vector<std::string> names;
    for (const auto& option : options.options())
        names.push_back(option->long_name());
    EXPECT_EQ(names, (std::vector<std::string>{"fullscreen", "loadFile"}));

    // The cast is to a reference, so a default model of another type throws std::bad_cast and
    // fails the test instead of yielding a null pointer.
    auto budgetOf = [](Scenewright& window) {
        return dynamic_cast<OSGModel&>(*window.getDefaultModel()).getUndoMemoryBudget();
    };
    std::string configFile;
    {
        // The first window serves only to tell where the config file lies. It must be gone before
        // the file is replaced, as its own shutdown writes there too.
        auto window = makeWindow();
        configFile = window->getConfigFilePath();
    }
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // budget line is complete and alone in it before the second window starts.
    std::ofstream(configFile) << "undoMemoryBudget=64\n";
    {
        auto window = makeWindow();
        EXPECT_EQ(budgetOf(*window), UndoHistory::defaultBudget());
        EXPECT_TRUE(log.contains("Unknown option undoMemoryBudget encountered in config file"));
    }
    // Read after the second window has shut down and rewritten the file. The line with 64 is gone,
    // and an empty file shows that nothing took its place.
    EXPECT_EQ(VyrTest::readFile(configFile), "");
}

// Scripted dialogs take the place of real ones. Each file request uses up the next entry of
// fileAnswers, and a request that finds none left counts as cancelled.
TEST_F(ScenewrightTest, LoadsAddsAndSavesThroughFileDialogs)
{
    auto window = makeWindow();
    // One raw pointer serves the whole test: loading replaces the scene inside the default model,
    // not the model itself, and the window keeps that model alive.
    IOSGModel* model = window->getDefaultModel().get();
    dialogs->fileAnswers = {QString::fromStdString(sceneFile("a")), QString::fromStdString(sceneFile("b"))};
    window->load();
    window->addFilesToSceneSlot();
    EXPECT_EQ(loaded(model), (std::vector<std::string>{"a", "b"}));

    // The first request is the one made by load(); the one from adding files comes after it.
    const VyrTest::ScriptedDialogs::FileRequest& request = dialogs->fileRequests.front();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.caption, "Load Scene or Model...");
    EXPECT_EQ(request.filter, "Test scene (*.tscn);;All Files (*.*);;All Supported Files (*.tscn)");
    EXPECT_EQ(request.selectedFilter, "All Supported Files (*.tscn)");

    // Load replaces the scene; a cancelled dialog changes nothing.
    dialogs->fileAnswers = {QString::fromStdString(sceneFile("c"))};
    window->load();
    EXPECT_EQ(loaded(model), std::vector<std::string>{"c"});
    // Comparing the number of commands also catches a cancelled dialog that leaves the scene alone
    // but still pushes an empty undo step.
    const int commands = model->getUndoStack()->count();
    // The answer "c" has been used up, so both of these calls meet a cancelled dialog.
    window->load();
    window->addFilesToSceneSlot();
    EXPECT_EQ(loaded(model), std::vector<std::string>{"c"});
    EXPECT_EQ(model->getUndoStack()->count(), commands);

    // Clearing the undo history through the Undo menu.
    window->m_MenuUndo->actions().last()->trigger();
    EXPECT_EQ(model->getUndoStack()->count(), 0);

    // There is no writer plug-in: the save is asked for and its failure logged.
    const std::string target = dir.str() + "/saved.osb";
    dialogs->fileAnswers = {QString::fromStdString(target)};
    window->save();
    EXPECT_TRUE(dialogs->fileRequests.back().save);
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Save Scene or Model as...");
    EXPECT_TRUE(log.contains("No writer plug-in for the suffix \"osb\""));
    // A failed save must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ScenewrightTest, UndoAndRedoHaveNoShortcutKeys)
{
    auto window = makeWindow();
    expectUndoAndRedoWithoutKeys(*window, window->m_MenuUndo, window->getDefaultModel().get());
}

TEST_F(ScenewrightTest, SavesAndRestoresDefaultAndChosenLayouts)
{
    auto window = makeWindow();
    // This panel's visibility is the probe for all the restores below: it is saved as shown, then
    // hidden, and only a layout that was really restored brings it back.
    QDockWidget* panel = window->findChild<QDockWidget*>("Beta Panel");
    ASSERT_TRUE(panel);
    const QString dataFolder = QString::fromStdString(window->getApplicationDataDirectory());

    // The default pair lives in the application-data folder.
    panel->show();
    window->saveLayout();
    EXPECT_TRUE(QFile::exists(dataFolder + "/ScenewrightLayout.bin"));
    EXPECT_TRUE(QFile::exists(dataFolder + "/ScenewrightGeometry.bin"));
    panel->hide();
    window->loadLayout();
    // isHidden() reports whether the panel itself was hidden explicitly, so the result does not
    // depend on the main window being on screen.
    EXPECT_FALSE(panel->isHidden());

    // A chosen pair is named by the base name of the chosen file, up to its first dot.
    const QString folder = QString::fromStdString(dir.str());
    dialogs->fileAnswers = {folder + "/my.view.layout"};
    window->saveLayoutAsFile();
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Save UI Layout");
    // No layout folder has been chosen yet, so the dialog starts in the program's own folder.
    EXPECT_EQ(dialogs->fileRequests.back().folder, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFile::exists(folder + "/my.layout"));
    EXPECT_TRUE(QFile::exists(folder + "/my.geometry"));

    panel->hide();
    // No file of this name exists. Its base name is "my", which leads to the my.layout and
    // my.geometry saved above, so either file of a pair, or any name with that base, selects both.
    dialogs->fileAnswers = {folder + "/my.other.geometry"};
    window->loadLayoutFromFile();
    EXPECT_EQ(dialogs->fileRequests.back().caption, "Load UI Layout");
    EXPECT_EQ(dialogs->fileRequests.back().folder, folder); // the last layout folder
    EXPECT_FALSE(panel->isHidden());

    // Cancelling restores nothing; a corrupt pair is logged and ignored.
    panel->hide();
    window->loadLayoutFromFile();
    EXPECT_TRUE(panel->isHidden());
    // Both files are written, so the restore fails on their content and not on a missing file.
    dir.write("broken.layout", "not a layout");
    dir.write("broken.geometry", "not a geometry");
    dialogs->fileAnswers = {folder + "/broken.layout"};
    window->loadLayoutFromFile();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(log.contains("is not valid; the layout stays as it is."));
}

TEST_F(ScenewrightTest, RenderWindowFullScreenOnChosenScreens)
{
    auto window = makeWindow();
    IPlugin* viewer = instance(*window, "TestViewer_Default");
    QAction* action = window->m_ActionRenderWindowFullScreen;

    // Accepted with the primary screen checked (the default).
    dialogs->onExec = [](QDialog& dialog) {
        // The expectations run inside the dialog's scripted exec, which is where the dialog is at
        // hand to be inspected.
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
        EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), QGuiApplication::screens().size());
        return int(QDialog::Accepted);
    };
    // Checking the action opens the dialog within this call, so onExec has to be set beforehand.
    action->setChecked(true);
    // The recorded call holds the on/off flag and then the chosen screens: "1 0" is on, at screen
    // 0. Leaving names no screen, hence the trailing space in "setFullScreen 0 ".
    EXPECT_TRUE(called(viewer, "setFullScreen 1 0"));
    action->setChecked(false);
    EXPECT_TRUE(called(viewer, "setFullScreen 0 "));

    // Cancelled, or accepted without a screen: the action is unchecked again.
    VyrTest::clearCallsOf(viewer);
    dialogs->onExec = [](QDialog&) { return int(QDialog::Rejected); };
    action->setChecked(true);
    EXPECT_FALSE(action->isChecked());
    dialogs->onExec = [](QDialog& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            box->setChecked(false);
        return int(QDialog::Accepted);
    };
    action->setChecked(true);
    EXPECT_FALSE(action->isChecked());
    // Only calls that switch full screen on are ruled out. Unchecking the action again may still
    // record a "setFullScreen 0".
    for (const std::string& call : callsOf(viewer))
        EXPECT_NE(call.rfind("setFullScreen 1", 0), 0u) << call;
}

// The full-screen render window is a window of its own, which may cover the main window entirely:
// F10 leaves it from there as it enters it from the main window, each time.
TEST_F(ScenewrightTest, F10SwitchesTheRenderWindowFullScreenFromEitherWindow)
{
    auto window = makeWindow();
    IPlugin* viewer = instance(*window, "TestViewer_Default");
    QWidget* view = window->getDefaultViewer()->getRenderView();
    QAction* action = window->m_ActionRenderWindowFullScreen;
    dialogs->onExec = [](QDialog&) { return int(QDialog::Accepted); };
    // The second round shows that leaving full screen restores everything needed to enter it
    // again, which a single round could not.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        VyrTest::clearCallsOf(viewer);
        ASSERT_TRUE(pressKeys(window.get(), QKeySequence(Qt::Key_F10)));
        EXPECT_EQ(callsOf(viewer), std::vector<std::string>{"setFullScreen 1 0"});
        // While full screen, the view is a top-level window, so the next key press goes to it and
        // not to the main window.
        ASSERT_TRUE(view->isWindow());

        ASSERT_TRUE(pressKeys(view, QKeySequence(Qt::Key_F10)));
        EXPECT_FALSE(action->isChecked());
        EXPECT_EQ(callsOf(viewer), (std::vector<std::string>{"setFullScreen 1 0", "setFullScreen 0 "}));
        EXPECT_FALSE(view->isWindow());
        // The view carries the action only for its time as a separate window; afterwards the
        // second round starts from the same state as the first.
        EXPECT_FALSE(view->actions().contains(action));
    }
}

TEST_F(ScenewrightTest, StereoAndHeadMountedDisplayReachTheViewer)
{
    auto window = makeWindow();
    IPlugin* viewer = instance(*window, "TestViewer_Default");
    // Calls from start-up are dropped so that the complete list can be compared exactly.
    VyrTest::clearCallsOf(viewer);
    window->m_ActionSideBySideStereoLR->setChecked(true);
    window->m_ActionSideBySideStereoLR->setChecked(false);
    window->m_ActionHMDEnable->setChecked(true);
    window->m_ActionHMDSettings->setChecked(true);
    // Four switches give four calls in the same order. Both head-mounted display actions arrive at
    // the same hook, so the record does not tell them apart.
    EXPECT_EQ(callsOf(viewer),
              (std::vector<std::string>{"setStereoMode 1", "setStereoMode 0", "renderViewHook", "renderViewHook"}));
}

TEST_F(ScenewrightTest, LoadInNewViewportAddsViewersBesideTheFirst)
{
    auto window = makeWindow();
    // Cancelled: no viewer, no model.
    window->getLoadInNewViewportAction()->trigger();
    EXPECT_TRUE(window->getExtraViewers().empty());
    EXPECT_TRUE(window->getExtraModels().empty());

    dialogs->fileAnswers = {QString::fromStdString(sceneFile("left")), QString::fromStdString(sceneFile("right"))};
    window->loadInNewViewport();
    window->loadInNewViewport();
    ASSERT_EQ(window->getExtraViewers().size(), 2u);
    ASSERT_EQ(window->getExtraModels().size(), 2u);

    QLayout* row = window->centralWidget()->layout();
    // The row holds the default viewer and the two new ones, from left to right in the order they
    // were opened.
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(row->itemAt(0)->widget(), window->getDefaultViewer()->getWidget());
    EXPECT_EQ(row->itemAt(1)->widget(), window->getExtraViewers()[0]->getWidget());
    EXPECT_EQ(row->itemAt(2)->widget(), window->getExtraViewers()[1]->getWidget());
    EXPECT_TRUE(instance(*window, "Scenewright_0"));
    EXPECT_TRUE(instance(*window, "Scenewright_1"));

    // The index ties the parts together: viewer i shows model i, and that model is registered
    // under an id of its own and logged as ScenewrightModel_i.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::shared_ptr<IOSGModel>& model = window->getExtraModels()[i];
        EXPECT_EQ(window->getExtraViewers()[i]->getModel(), model);
        EXPECT_EQ(window->getKernel()->getModelRegistry()->findModel(model->getId()),
                  std::static_pointer_cast<VyrModel>(model));
        EXPECT_NE(model->getId(), ModelRegistry::defaultModelId());
        EXPECT_TRUE(log.contains("Creating OSGModel ScenewrightModel_" + std::to_string(i)));
    }
    EXPECT_EQ(loaded(window->getExtraModels()[0].get()), std::vector<std::string>{"left"});
    EXPECT_EQ(loaded(window->getExtraModels()[1].get()), std::vector<std::string>{"right"});
    // The default model stays empty, and isSceneLoaded() stays false although two other models now
    // hold scenes.
    EXPECT_TRUE(loaded(window->getDefaultModel().get()).empty());
    EXPECT_FALSE(window->isSceneLoaded());

    EXPECT_TRUE(called(instance(*window, "Default"), "attachNavigator Scenewright_0 TestRenderView_Scenewright_0"));
    EXPECT_TRUE(
        called(instance(*window, "TestPickmark_Default"), "createInputMapper TestRenderView_Scenewright_1 model"));
    // Each new viewer's panel is docked and tabbed with the others.
    int viewerSubmenus = 0;
    // Each comparison adds 0 or 1. The expected 3 is one submenu for the default viewer and one
    // for each of the two added.
    for (QAction* action : window->m_MenuView->actions())
        viewerSubmenus += action->text() == "TestViewer";
    EXPECT_EQ(viewerSubmenus, 3);
}

TEST_F(ScenewrightTest, ShutsDownInOrderAndLeavesViewerWidgetsToTheirPlugins)
{
    auto window = makeWindow();
    dialogs->fileAnswers = {QString::fromStdString(sceneFile("extra"))};
    window->loadInNewViewport();
    // A QPointer turns null when its widget is deleted, so it can be examined after the window is
    // gone, where a plain pointer would dangle.
    QPointer<QWidget> viewerWidget = window->getDefaultViewer()->getWidget();
    // Start-up messages are removed so that the positions looked up below belong to the shutdown.
    log.clear();
    // The window is destroyed here rather than at the end of the scope, since the log has to be
    // read afterwards.
    window.reset();

    // The plug-in, not the window, deleted its widget.
    EXPECT_TRUE(viewerWidget.isNull());
    const int release = log.indexOf("TestCall TestPickmark releaseModels");
    const int detach = log.indexOf("TestCall TestNavigation detachNavigator TestRenderView_TestViewer_Default");
    const int config = log.indexOf("writing config file");
    const int destroy = log.indexOf("Destroy TestViewer...");
    // Only the first position needs this check. Each later one must be greater than the one
    // before, so a missing entry with a negative index fails there as well.
    ASSERT_GE(release, 0);
    EXPECT_LT(release, detach);
    EXPECT_LT(detach, config);
    EXPECT_LT(config, destroy);
    EXPECT_TRUE(log.contains("TestCall TestNavigation detachNavigator TestRenderView_Scenewright_0"));
    // The record carries the state at the moment of destruction: the viewer has to go while the
    // scene graph is still running.
    EXPECT_TRUE(log.contains("TestCall TestViewer_Default destroyed scene-graph-running"));
    // The application count is back to zero, so nothing of this window remains for the next test.
    EXPECT_EQ(QtApplication::getInstanceCount(), 0);
}

} // namespace
