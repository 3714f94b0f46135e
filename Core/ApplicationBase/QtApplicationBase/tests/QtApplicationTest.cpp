// The main-window base, run in process with the test plug-ins of the plug-in folder beside the test
// program: TestContributor, TestSecondContributor, TestViewer (under the viewer's class),
// TestPickmark, TestNavigation and TestSceneReader.

// The scene graph's log header declares a member named like Qt's "emit" macro: it comes first.
#include "OSGLog.h"

#include "HostileFiles.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "IPickmark.h"
#include "LogCapture.h"
#include "MainWindowTestSupport.h"
#include "ModelRegistry.h"
#include "OSGSharedObjectHandler.h"
#include "OSGSystemState.h"
#include "QtApplication.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "UnreplaceableFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using VyrTest::callsOf;

class TestWindow : public QtApplication
{
public:
    explicit TestWindow(VyrTest::Arguments& arguments, bool createDefaultModel = true)
        : QtApplication(arguments.argc(), arguments.argv(), nullptr, Qt::WindowFlags(), "QtApplicationTest",
                        boost::program_options::options_description("Allowed options"), createDefaultModel)
    {}

    IPlugin* instance(const std::string& name) { return VyrTest::instanceNamed(getKernel(), name); }
    IOSGViewer* viewer() { return dynamic_cast<IOSGViewer*>(instance("TestViewer_Default")); }

    QDockWidget* dock(const QString& title)
    {
        for (QDockWidget* dock : getPluginDockWidgets())
            if (dock->windowTitle() == title)
                return dock;
        return nullptr;
    }

    using QtApplication::dockPluginWidgets;
    using QtApplication::getPickmark;

    QMenu viewMenu{"View"};
    QMenu pluginsMenu{"Plugins"};
};

// The titles of a menu's entries, in order.
QStringList entries(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << action->text();
    return titles;
}

QMenu* submenu(const QMenu* menu, int index)
{
    return menu->actions().value(index) ? menu->actions().value(index)->menu() : nullptr;
}

class QtApplicationTest : public ::testing::Test
{
protected:
    VyrTest::Arguments arguments;
    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
};

TEST_F(QtApplicationTest, StartsSceneGraphAndDefaultModelBeforeThePlugins)
{
    TestWindow window(arguments);
    EXPECT_EQ(OSG::GlobalSystemState, OSG::Running);
    EXPECT_EQ(QtApplication::getInstanceCount(), 1);

    // Nothing but the window holds the model here: the test viewer is never handed it.
    std::shared_ptr<VyrModel> model =
        window.getKernel()->getModelRegistry()->findModel(ModelRegistry::defaultModelId());
    ASSERT_TRUE(model);
    EXPECT_TRUE(std::dynamic_pointer_cast<IOSGModel>(model));
    // The viewer was created after the scene graph started and found the registered model.
    EXPECT_TRUE(
        VyrTest::called(window.instance("TestViewer_Default"), "constructed scene-graph-running default-model-found"));

    // The plug-in libraries of the program's own plug-in folder are known to the scene graph.
    const std::string pluginFolder = window.getKernel()->getPluginDirectory();
    for (const char* library : {"TestWindowContributions.so", "TestWindowViewer.so", "TestWindowServices.so"})
        EXPECT_TRUE(OSG::SharedObjectHandler::the()->findSharedObject(
            (std::filesystem::path(pluginFolder) / library).string().c_str()))
            << library;

    // Qt's and the scene graph's messages reach the log.
    qWarning("a Qt warning");
    SWARNING << "a scene-graph warning" << std::endl;
    EXPECT_TRUE(log.contains("QtWarningMsg: a Qt warning"));
    EXPECT_TRUE(log.contains("OpenSG "));
    EXPECT_TRUE(log.contains("a scene-graph warning"));

    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(QtApplicationTest, WithoutDefaultModelNoInstancesAreMade)
{
    TestWindow window(arguments, false);
    EXPECT_FALSE(window.getKernel()->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    EXPECT_TRUE(window.getKernel()->getPluginFactory()->getInstances().empty());
    window.addPluginDockWidgets(&window.viewMenu);
    window.addPluginMenus(&window.pluginsMenu);
    EXPECT_TRUE(window.getPluginDockWidgets().empty());
    EXPECT_FALSE(window.viewMenu.isEnabled());
    EXPECT_FALSE(window.pluginsMenu.isEnabled());
}

TEST_F(QtApplicationTest, ShutsDownInOrderAndStopsTheSceneGraphWithTheLastWindow)
{
    {
        auto first = std::make_unique<TestWindow>(arguments);
        {
            VyrTest::Arguments second;
            TestWindow inner(second);
            EXPECT_EQ(QtApplication::getInstanceCount(), 2);
        }
        // The second window leaves the scene graph to the first.
        EXPECT_EQ(OSG::GlobalSystemState, OSG::Running);
        log.clear();
        first.reset();
    }
    EXPECT_EQ(QtApplication::getInstanceCount(), 0);
    EXPECT_NE(OSG::GlobalSystemState, OSG::Running);

    // "config.ini" first, then the instances in reverse creation order while the scene graph runs.
    const int config = log.indexOf("writing config file");
    const int pickmark = log.indexOf("Destroy TestPickmark...");
    const int viewer = log.indexOf("Destroy TestViewer...");
    const int reader = log.indexOf("Destroy TestSceneReader...");
    ASSERT_GE(config, 0);
    EXPECT_LT(config, pickmark);
    EXPECT_LT(pickmark, viewer);
    EXPECT_LT(viewer, reader);
    EXPECT_TRUE(log.contains("TestCall TestViewer_Default destroyed scene-graph-running"));

    // A window made after the last one went starts the scene graph again.
    TestWindow again(arguments);
    EXPECT_EQ(OSG::GlobalSystemState, OSG::Running);
}

TEST_F(QtApplicationTest, DocksEveryPluginWidgetHiddenAndTabbed)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);

    // Instance order: reader, contributor, second contributor, viewer, pickmark.
    const QStringList titles = {"Alpha Panel", "Beta Panel",
                                "Gamma Panel", "Developer forgot to give the widget a title",
                                "Test Viewer", "Test Viewer Panel"};
    QStringList docked;
    for (QDockWidget* dock : window.getPluginDockWidgets()) {
        docked << dock->windowTitle();
        EXPECT_EQ(dock->objectName(), dock->windowTitle());
        EXPECT_EQ(dock->parent(), &window);
        EXPECT_TRUE(dock->isHidden()) << dock->windowTitle().toStdString();
        EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    }
    EXPECT_EQ(docked, titles);
    EXPECT_EQ(window.dock("Alpha Panel")->toolTip(), "Contributes one of each");

    // Everything is tabbed onto the first dock (tab bars exist for shown docks only).
    for (QDockWidget* dock : window.getPluginDockWidgets())
        dock->show();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.tabifiedDockWidgets(window.dock("Alpha Panel")).size(), titles.size() - 1);

    // One submenu per plug-in with widgets; the second contributor's parented widget stays put.
    EXPECT_EQ(entries(&window.viewMenu), (QStringList{"TestContributor", "TestSecondContributor", "TestViewer"}));
    EXPECT_EQ(entries(submenu(&window.viewMenu, 0)), (QStringList{"Alpha Panel", "Beta Panel", "Gamma Panel"}));
    EXPECT_EQ(entries(submenu(&window.viewMenu, 1)), QStringList{"Developer forgot to give the widget a title"});
    EXPECT_EQ(log.count("') already has a parent."), 1u);
    EXPECT_TRUE(log.contains("WARN"));
    EXPECT_TRUE(log.contains("(plugin 'TestSecondContributor') already has a parent."));
    EXPECT_TRUE(window.viewMenu.isEnabled());
}

TEST_F(QtApplicationTest, OnlyDocksWithoutKeepOpaqueFlagFadeWhenInactive)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    // Placement codes 1, 0, 0.
    for (const char* title : {"Alpha Panel", "Beta Panel", "Gamma Panel"}) {
        QDockWidget* dock = window.dock(title);
        dock->setFloating(true);
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(dock, &activation);
        const double expected = QString(title) == "Alpha Panel" ? 1.0 : 0.5;
        EXPECT_NEAR(dock->windowOpacity(), expected, 0.01) << title;
    }
}

TEST_F(QtApplicationTest, AddsToolBarsAndMenus)
{
    TestWindow window(arguments);
    window.addPluginToolBars();
    window.addPluginMenus(&window.pluginsMenu);

    QStringList names;
    for (QToolBar* toolBar : window.findChildren<QToolBar*>()) {
        names << toolBar->objectName();
        EXPECT_EQ(window.toolBarArea(toolBar), Qt::TopToolBarArea);
    }
    // A tool bar without object name is named after its plug-in; a named one keeps its name.
    EXPECT_EQ(names, (QStringList{"TestContributor", "SecondTools"}));
    QToolBar* contributorTools = window.findChild<QToolBar*>("TestContributor");
    EXPECT_EQ(contributorTools->windowTitle(), "TestContributor");
    EXPECT_EQ(contributorTools->toolTip(), "Contributes one of each");

    // A plug-in with two menus gets two submenus of the same title.
    EXPECT_EQ(entries(&window.pluginsMenu),
              (QStringList{"TestContributor", "TestSecondContributor", "TestSecondContributor"}));
    EXPECT_EQ(entries(submenu(&window.pluginsMenu, 0)), QStringList{"Contributor Menu"});
    EXPECT_EQ(entries(submenu(&window.pluginsMenu, 2)), QStringList{"Second B"});
}

TEST_F(QtApplicationTest, HooksNavigationAndSelectionIntoEveryViewer)
{
    TestWindow window(arguments);
    // Not auto-created: the window's look-up makes the navigation plug-in's default instance.
    EXPECT_FALSE(window.instance("Default"));
    window.registerNavigationPlugin();
    IPlugin* navigation = window.instance("Default");
    ASSERT_TRUE(navigation);
    EXPECT_EQ(callsOf(navigation),
              std::vector<std::string>{"attachNavigator Test Viewer TestRenderView_TestViewer_Default"});

    window.registerPickmark();
    IPlugin* pickmark = window.instance("TestPickmark_Default");
    EXPECT_EQ(window.getPickmark(), dynamic_cast<IPickmark*>(pickmark));
    EXPECT_EQ(callsOf(pickmark), std::vector<std::string>{"createInputMapper TestRenderView_TestViewer_Default null"});
    window.resetSelection();
    EXPECT_TRUE(VyrTest::called(pickmark, "releaseModels"));

    // A viewer with navigation disabled gets no navigator but is still detached.
    VyrTest::clearCallsOf(navigation);
    window.viewer()->setNavigationDisabled(true);
    window.registerNavigationPlugin();
    window.unregisterNavigationPlugin();
    EXPECT_EQ(callsOf(navigation), std::vector<std::string>{"detachNavigator TestRenderView_TestViewer_Default"});
}

TEST_F(QtApplicationTest, SavesAndRestoresLayoutFiles)
{
    const QString state = QString::fromStdString(dir.str()) + "/window.layout";
    const QString geometry = QString::fromStdString(dir.str()) + "/window.geometry";
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    window.dock("Beta Panel")->show();
    ASSERT_TRUE(window.saveLayout(state, geometry));

    // The files hold exactly the window's state and geometry bytes.
    QFile stateFile(state);
    ASSERT_TRUE(stateFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(stateFile.readAll(), window.saveState(0));
    QFile geometryFile(geometry);
    ASSERT_TRUE(geometryFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(geometryFile.readAll(), window.saveGeometry());

    window.dock("Beta Panel")->hide();
    EXPECT_TRUE(window.restoreLayout(state, geometry));
    EXPECT_FALSE(window.dock("Beta Panel")->isHidden());
}

TEST_F(QtApplicationTest, RelativeLayoutNamesAreLookedForInTheCurrentThenTheDataFolder)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    const QString dataFolder = QString::fromStdString(window.getApplicationDataDirectory());
    window.dock("Gamma Panel")->show();
    ASSERT_TRUE(window.saveLayout(dataFolder + "/relative.layout", dataFolder + "/relative.geometry"));

    window.dock("Gamma Panel")->hide();
    EXPECT_TRUE(window.restoreLayout("relative.layout", "relative.geometry"));
    EXPECT_FALSE(window.dock("Gamma Panel")->isHidden());

    // A file of the same name in the current folder wins.
    window.dock("Gamma Panel")->hide();
    ASSERT_TRUE(window.saveLayout("relative.layout", "relative.geometry"));
    window.dock("Gamma Panel")->show();
    EXPECT_TRUE(window.restoreLayout("relative.layout", "relative.geometry"));
    EXPECT_TRUE(window.dock("Gamma Panel")->isHidden());
}

TEST_F(QtApplicationTest, MissingEmptyAndCorruptLayoutFilesAreLoggedAndIgnored)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    window.dock("Alpha Panel")->show();
    const QByteArray before = window.saveState(0);

    struct Case
    {
        const char* content; // null: no file
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "not found; the layout stays as it is."},
        {"", "is empty; the layout stays as it is."},
        {"this is no window layout", "is not valid; the layout stays as it is."},
    };
    for (const Case& c : cases) {
        log.clear();
        const std::string name = std::string("case") + std::to_string(&c - cases);
        const std::string state = dir.str() + "/" + name + ".layout";
        const std::string geometry = dir.str() + "/" + name + ".geometry";
        if (c.content) {
            dir.write(name + ".layout", c.content);
            dir.write(name + ".geometry", c.content);
        }
        EXPECT_FALSE(window.restoreLayout(QString::fromStdString(state), QString::fromStdString(geometry)));
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_EQ(window.saveState(0), before);
        EXPECT_FALSE(window.dock("Alpha Panel")->isHidden());
    }
}

// Layout files refused when restored may be the user's own: a later save keeps them beside the files
// it writes, and the next restore reads those. Missing and empty files are saved as before.
TEST_F(QtApplicationTest, RefusedLayoutFilesAreKeptBesideTheSavedOnes)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    const struct
    {
        const char* what;
        const char* content; // null: no file
        std::uint64_t size;  // when not 0, the content padded to this size (sparse)
        bool kept;
    } cases[] = {
        {"missing", nullptr, 0, false},
        {"empty", "", 0, false},
        {"not valid", "this is no window layout", 0, true},
        {"too large", "my layout", Util::RegularFile::MaxSettingsBytes + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string state = dir.file(std::string(c.what) + ".layout");
        const std::string geometry = dir.file(std::string(c.what) + ".geometry");
        for (const std::string& file : {state, geometry}) {
            if (c.content)
                std::ofstream(file, std::ios::binary) << c.content;
            if (c.size)
                std::filesystem::resize_file(file, c.size);
        }
        EXPECT_FALSE(window.restoreLayout(QString::fromStdString(state), QString::fromStdString(geometry)));

        log.clear();
        window.dock("Alpha Panel")->show();
        ASSERT_TRUE(window.saveLayout(QString::fromStdString(state), QString::fromStdString(geometry)));
        EXPECT_EQ(log.count("was refused when it was read"), c.kept ? 2u : 0u);
        for (const std::string& file : {state, geometry}) {
            const std::string kept = file + ".refused";
            ASSERT_EQ(std::filesystem::exists(kept), c.kept) << kept;
            if (!c.kept)
                continue;
            const std::string warning = log.find("'" + file + "' was refused when it was read");
            EXPECT_EQ(warning.rfind("WARN ", 0), 0u) << warning;
            EXPECT_NE(warning.find("'" + kept + "'"), std::string::npos) << warning;
            EXPECT_EQ(std::filesystem::file_size(kept), c.size ? c.size : std::strlen(c.content));
            EXPECT_EQ(VyrTest::readFile(kept).substr(0, std::strlen(c.content)), c.content);
        }

        window.dock("Alpha Panel")->hide();
        EXPECT_TRUE(window.restoreLayout(QString::fromStdString(state), QString::fromStdString(geometry)));
        EXPECT_FALSE(window.dock("Alpha Panel")->isHidden());
    }
}

// A named pipe would block the window for good, a link to the zero device would be read until
// memory runs out; neither is read. The save is aimed only at stand-ins in the test's own folder,
// none of which is replaced.
TEST_F(QtApplicationTest, LayoutFilesThatAreNoRegularFilesAreRefused)
{
    TestWindow window(arguments);
    window.addPluginDockWidgets(&window.viewMenu);
    const QByteArray before = window.saveState(0);
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        const std::string state = dir.file(std::string(c.what) + ".layout");
        const std::string geometry = dir.file(std::string(c.what) + ".geometry");
        ASSERT_TRUE(VyrTest::makeHostileFile(state, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        ASSERT_TRUE(VyrTest::makeHostileFile(geometry, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        log.clear();
        EXPECT_FALSE(window.restoreLayout(QString::fromStdString(state), QString::fromStdString(geometry)));
        EXPECT_EQ(window.saveState(0), before);
        const std::string line = log.find("Window layout file " + state + " not read: ");
        EXPECT_NE(line.find("WARN"), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
    for (const VyrTest::UnreplaceableCase& c : VyrTest::unreplaceableCases()) {
        SCOPED_TRACE(c.what);
        std::string state;
        std::string geometry;
        const VyrTest::Made made = VyrTest::makeUnreplaceable(dir, c, state, std::string(c.what) + " saved.layout");
        if (made == VyrTest::Made::Skipped)
            continue;
        ASSERT_EQ(made, VyrTest::Made::Yes);
        ASSERT_EQ(VyrTest::makeUnreplaceable(dir, c, geometry, std::string(c.what) + " saved.geometry"),
                  VyrTest::Made::Yes);
        ASSERT_TRUE(dir.holds(state) && dir.holds(geometry));
        log.clear();
        EXPECT_FALSE(window.saveLayout(QString::fromStdString(state), QString::fromStdString(geometry)));
        EXPECT_EQ(log.count("Cannot write window layout file"), 2u);
        EXPECT_TRUE(log.contains(c.message));
    }
}

TEST_F(QtApplicationTest, FailedLayoutWritesAreLogged)
{
    TestWindow window(arguments);
    log.clear();
    EXPECT_FALSE(window.saveLayout(QString::fromStdString(dir.str() + "/no/such/folder/a.layout"),
                                   QString::fromStdString(dir.str() + "/no/such/folder/a.geometry")));
    EXPECT_EQ(log.count("Cannot write window layout file"), 2u);
}

} // namespace
