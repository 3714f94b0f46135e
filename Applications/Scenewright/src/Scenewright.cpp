/*
 * Runs a main window around the default viewer and model, and can open further viewers, each with
 * a model of its own. The constructor builds the form and tool bar, looks up viewer and model,
 * takes in the plug-ins, and last restores the layout and applies the options. Loads into the
 * default model pass through loadFile, which also sets the flag that makes a later drop ask before
 * it touches the scene. loadInNewViewport goes its own way and leaves that flag alone. The
 * destructor releases the viewers' widgets first, then the models, while the kernel still runs.
 */
#include "Scenewright.h"

#include "AddFilesToSceneDialog.h"
#include "DropEventHelper.h"
#include "INavigationPlugin.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "IPickmark.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LoadScene.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "UserDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QIcon>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>

#include <boost/uuid/nil_generator.hpp>

// Resource bundles of static libraries are registered by name, outside any namespace.
static void registerScenewrightResources()
{
    Q_INIT_RESOURCE(Scenewright);
}

Scenewright::Scenewright(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags)
    : QtApplication(argc, argv, parent, flags, "Scenewright", viewerProgramOptions(), true)
    , m_layoutFile("ScenewrightLayout.bin")
    , m_geometryFile("ScenewrightGeometry.bin")
    , m_lastLayoutFolder(QCoreApplication::applicationDirPath())
{
    // Has to come before fillMainToolBar, whose icons are read from this bundle.
    registerScenewrightResources();
    setupUi(this);
    m_console = openLogFileAndConsole("Vyr", consoleLayout);
    fillMainToolBar();
    tabWidget->setTabText(0, tr("Console"));
    tabWidget->setCurrentIndex(0);

    PluginFactory* factory = m_kernel->getPluginFactory();
    // Null when there is no default instance or it is not an IOSGViewer; the slots that call the
    // viewer directly test for that.
    m_defaultViewer = dynamic_cast<IOSGViewer*>(factory->getDefaultInstance(viewerClassId()));
    m_defaultModel =
        std::dynamic_pointer_cast<IOSGModel>(m_kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    m_dropHelper = new DropEventHelper(m_kernel->getEventSystem(), nullptr);
    connect(m_dropHelper, &DropEventHelper::newDropEvent, this, &Scenewright::onDropEvent);

    setUpCentralWidget();
    addPluginDockWidgets(m_MenuView);
    addPluginToolBars();
    addPluginMenus(m_MenuPlugins);
    if (QStatusBar* statusBar = adoptPluginStatusBar())
        m_StatusBar = statusBar;
    registerNavigationPlugin();
    registerPickmark();
    // Follows the plug-ins' docks and tool bars, since a saved window state can only place those
    // that already exist.
    restoreLayout(m_layoutFile, m_geometryFile);
    applyProgramOptions();
}

Scenewright::~Scenewright()
{
    // Gathers the further viewers and the default one, so that one call gives back the widgets of
    // them all before Qt deletes the window's children.
    std::vector<IOSGViewer*> viewers = m_extraViewers;
    viewers.push_back(m_defaultViewer);
    releaseViewerWidgets(viewers);
    resetSelection();
    unregisterNavigationPlugin();
    m_defaultModel.reset();
    m_extraModels.clear();
    m_extraViewers.clear();
    m_defaultViewer = nullptr;
    delete m_dropHelper; // leaves the event system before the kernel goes
    m_dropHelper = nullptr;
    // The action was created without a parent, so no one else deletes it; its destructor also
    // takes it out of the File menu.
    delete m_loadInNewViewportAction;
    m_loadInNewViewportAction = nullptr;
}

// --- construction ---------------------------------------------------------------------------------

void Scenewright::fillMainToolBar()
{
    m_MainToolBar->setWindowTitle("System");
    m_MainToolBar->addAction(QIcon(":/ScenewrightMedia/Load.png"), tr("Open File"), this, &Scenewright::load);
    m_MainToolBar->addAction(QIcon(":/ScenewrightMedia/LoadAdd.png"), tr("Add File"), this,
                             &Scenewright::addFilesToSceneSlot);
    m_MainToolBar->addAction(QIcon(":/ScenewrightMedia/Save2.png"), tr("Save File"), this, &Scenewright::save);

    connect(m_ActionLoad, &QAction::triggered, this, &Scenewright::load);
    connect(m_ActionAddToScene, &QAction::triggered, this, &Scenewright::addFilesToSceneSlot);
    connect(m_ActionSave, &QAction::triggered, this, &Scenewright::save);
    connect(m_ActionExit, &QAction::triggered, this, &QWidget::close);

    m_loadInNewViewportAction = new QAction("Load in New Vieport", nullptr);
    connect(m_loadInNewViewportAction, &QAction::triggered, this, &Scenewright::loadInNewViewport);
    m_MenuFile->addSeparator();
    m_MenuFile->addAction(m_loadInNewViewportAction);

    m_MainToolBar->addSeparator();
    m_MainToolBar->addAction(QIcon(":/ScenewrightMedia/shutdown.png"), tr("Exit"), this, &QWidget::close);
    m_MainToolBar->addSeparator();
}

void Scenewright::setUpCentralWidget()
{
    // On false the form's own central widget is still in place, so its pointers stay valid and
    // must not be cleared.
    if (!installCentralViewer(m_defaultViewer, m_defaultModel, m_MenuUndo))
        return;
    // The form's central widget is gone.
    m_centralWidget = nullptr;
    verticalLayout = nullptr;
    // Both the model and its clear action may be missing; the Undo menu then goes without the
    // entry.
    if (m_defaultModel)
        if (QAction* clear = m_defaultModel->createClearUndoAction()) {
            m_MenuUndo->addAction(clear);
            connect(clear, &QAction::triggered, this, &Scenewright::clearUndoStackSlot);
        }
}

void Scenewright::applyProgramOptions()
{
    // A file named in the options is added to the scene, not put in its place.
    applyViewerProgramOptions(m_ActionFullScreen, [this](const std::string& path) { loadFile(path, false); });
}

// --- scenes -----------------------------------------------------------------------------------------

void Scenewright::loadFile(const std::string& path, bool replace)
{
    loadSceneFile(m_defaultModel.get(), m_defaultViewer, path, replace);
    // onDropEvent reads this flag: once it is set, drops ask whether to add or replace.
    m_sceneLoaded = true;
}

void Scenewright::load()
{
    // A null path means the dialog was cancelled, and the scene stays as it is.
    const QString path = askForSceneFile(false);
    if (!path.isNull())
        loadFile(path.toStdString(), true);
}

void Scenewright::addFilesToSceneSlot()
{
    const QString path = askForSceneFile(false);
    if (!path.isNull())
        loadFile(path.toStdString(), false);
}

void Scenewright::save()
{
    saveSceneAs(m_defaultModel.get(), false);
}

void Scenewright::clearUndoStackSlot()
{
    if (m_defaultModel && m_defaultModel->getUndoStack())
        m_defaultModel->getUndoStack()->clear();
}

// --- window layouts ---------------------------------------------------------------------------------

void Scenewright::saveLayout()
{
    saveLayoutToDataFolder(m_layoutFile, m_geometryFile);
}

void Scenewright::loadLayout()
{
    restoreLayout(m_layoutFile, m_geometryFile);
}

void Scenewright::loadLayoutFromFile()
{
    loadLayoutFromChosenFile(m_lastLayoutFolder);
}

void Scenewright::saveLayoutAsFile()
{
    saveLayoutAsChosenFile(m_lastLayoutFolder);
}

// --- full screen, stereo, head-mounted display ------------------------------------------------------

void Scenewright::fullScreen(bool on)
{
    setWindowFullScreen(on);
}

void Scenewright::renderWindowFullScreen(bool on)
{
    renderViewerFullScreen(m_defaultViewer, m_ActionRenderWindowFullScreen, on);
}

void Scenewright::sideBySideStereoLR(bool on)
{
    if (m_defaultViewer)
        m_defaultViewer->setStereoMode(on ? 1 : 0);
}

void Scenewright::hmdEnable(bool)
{
    if (m_defaultViewer)
        m_defaultViewer->renderViewHook();
}

void Scenewright::hmdSettings(bool on)
{
    hmdEnable(on);
}

// --- further viewers --------------------------------------------------------------------------------

void Scenewright::loadInNewViewport()
{
    // Asked for first, so that cancelling leaves no viewer or model behind.
    const QString path = askForSceneFile(false);
    if (path.isNull())
        return;
    PluginFactory* factory = m_kernel->getPluginFactory();

    // The number is the count of further viewers so far: "Scenewright_0", then "Scenewright_1".
    // Names don't repeat, because the list only grows until the destructor empties it.
    const std::string viewerName = "Scenewright_" + std::to_string(m_extraViewers.size());
    VLOG_INFO << "Scenewright::loadInNewViewport: Creating OSGViewer " << viewerName;
    PluginInstanceInfo info(viewerName);
    IPlugin* instance = factory->createInstance(viewerClassId(), &info, false);
    IOSGViewer* viewer = dynamic_cast<IOSGViewer*>(instance);
    // Returns before the lists are touched, so no model is made for a viewer that does not exist.
    if (!viewer) {
        VLOG_ERROR << "Scenewright::loadInNewViewport: No viewer could be created; " << path.toStdString()
                   << " is not loaded.";
        return;
    }
    // Remembered for the destructor, which has to give this viewer's widget back as well.
    m_extraViewers.push_back(viewer);

    // Both lists grow by one in each completed run, so the model bears the same number as its
    // viewer.
    const std::string modelName = "ScenewrightModel_" + std::to_string(m_extraModels.size());
    VLOG_INFO << "Scenewright::loadInNewViewport: Creating OSGModel " << modelName;
    // The nil identifier makes the model draw a random one.
    std::shared_ptr<IOSGModel> model =
        OSGModel::create(factory, m_kernel->getEventSystem(), modelName, boost::uuids::nil_uuid());
    m_extraModels.push_back(model);
    m_kernel->getModelRegistry()->addModel(model);
    // The viewer gets its model before navigation and selection are hooked up to it.
    viewer->setModel(model);

    // Attached under the viewer's own unique name, which keeps it apart from the navigators of
    // other viewers.
    if (Navigation::INavigationPlugin* navigation = findNavigationPlugin())
        navigation->attachNavigator(viewerName, viewer->getRenderView(), viewer);
    if (IPickmark* pickmark = getPickmark())
        pickmark->createInputMapper(viewer->getRenderView(), viewer, model, m_kernel->findConfigFile("Selection", ""));

    if (QWidget* widget = viewer->getWidget()) {
        viewerContainer()->layout()->addWidget(widget);
        // The form's central widget is gone.
        m_centralWidget = nullptr;
        verticalLayout = nullptr;
    }
    // Adds the docks of this new viewer only; the constructor has already taken in those of the
    // plug-ins present at start-up.
    dockPluginWidgets(dynamic_cast<IQtInteraction*>(viewer), m_MenuView);
    tabifyPluginDockWidgets();

    // Runs on the new model, so the default scene and m_sceneLoaded stay unchanged, and a later
    // drop still goes by the default scene.
    model->executeCommand(new MODCMD::LoadScene(path.toStdString(), true));
    // Comes after the load, so that the view is reset with the new scene in place.
    viewer->resetView();
}

// --- drops ------------------------------------------------------------------------------------------

void Scenewright::onDropEvent(const QDropEvent* dropEvent)
{
    // Checked before the log line below, which reads the position from the event.
    if (!dropEvent)
        return;
    VLOG_INFO << "drop at: " << dropEvent->pos().x() << ", " << dropEvent->pos().y();

    const std::vector<std::string> paths = droppedSceneFiles(dropEvent, m_defaultModel.get());
    // With no usable file there is no question to ask either.
    if (paths.empty())
        return;

    // Without a loaded scene nothing is asked and the files are simply added. With one, files a
    // and b and the answer "replace" give loadFile(a, true) and loadFile(b, false); the answer
    // "add" gives false for both.
    bool replace = false;
    if (m_sceneLoaded) {
        AddFilesToSceneDialog dialog(nullptr);
        // Anything but acceptance ends the drop before the first file is loaded, so a cancelled
        // drop never leaves half its files in the scene.
        if (getUserDialogs().exec(dialog) != QDialog::Accepted) {
            VLOG_INFO << "Adding the dropped files was cancelled; nothing is loaded.";
            return;
        }
        replace = dialog.replacesScene();
    }
    // Only the first file of a drop can replace the scene.
    for (const std::string& path : paths) {
        loadFile(path, replace);
        // Without this, each file would throw out the one before it and only the last would
        // remain.
        replace = false;
    }
}
