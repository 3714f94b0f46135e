#include "Scenewright.h"

#include "AddFilesToSceneDialog.h"
#include "ConsoleWidget.h"
#include "DropEventHelper.h"
#include "DroppedFiles.h"
#include "EventSystem.h"
#include "IFileIO.h"
#include "INavigationPlugin.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "IPickmark.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LoadScene.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "QtEventClassifier.h"
#include "SaveScene.h"
#include "ScreenSelectionDialog.h"
#include "UserDialogs.h"
#include "Uuid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <boost/program_options/value_semantic.hpp>
#include <boost/uuid/nil_generator.hpp>

#include <exception>

namespace po = boost::program_options;

// Resource bundles of static libraries are registered by name, outside any namespace.
static void registerScenewrightResources()
{
    Q_INIT_RESOURCE(Scenewright);
}

po::options_description Scenewright::programOptions()
{
    po::options_description options("Allowed options", po::options_description::m_default_line_length,
                                    po::options_description::m_default_line_length / 2);
    options.add_options()("fullscreen", "enable fullscreen mode on startup")("loadFile", po::value<std::string>(),
                                                                             "Load scene file");
    return options;
}

const boost::uuids::uuid& Scenewright::viewerClassId()
{
    static const boost::uuids::uuid id = Util::uuidFromString("223fb851-8523-11b1-560f-61c2463f6d29", false);
    return id;
}

Scenewright::Scenewright(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags)
    : QtApplication(argc, argv, parent, flags, "Scenewright", programOptions(), true)
    , m_layoutFile("ScenewrightLayout.bin")
    , m_geometryFile("ScenewrightGeometry.bin")
    , m_lastLayoutFolder(QCoreApplication::applicationDirPath())
{
    registerScenewrightResources();
    setupUi(this);
    openLogFileAndConsole();
    fillMainToolBar();
    tabWidget->setTabText(0, tr("Console"));
    tabWidget->setCurrentIndex(0);

    PluginFactory* factory = m_kernel->getPluginFactory();
    m_defaultViewer = dynamic_cast<IOSGViewer*>(factory->getDefaultInstance(viewerClassId()));
    m_defaultModel =
        std::dynamic_pointer_cast<IOSGModel>(m_kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    m_dropHelper = new DropEventHelper(m_kernel->getEventSystem(), nullptr);
    connect(m_dropHelper, &DropEventHelper::newDropEvent, this, &Scenewright::onDropEvent);

    installCentralViewer();
    addPluginDockWidgets(m_MenuView);
    addPluginToolBars();
    addPluginMenus(m_MenuPlugins);
    takePluginStatusBar();
    registerNavigationPlugin();
    registerPickmark();
    restoreLayout(m_layoutFile, m_geometryFile);
    applyProgramOptions();
}

Scenewright::~Scenewright()
{
    releaseViewerWidgets();
    resetSelection();
    unregisterNavigationPlugin();
    m_defaultModel.reset();
    m_extraModels.clear();
    m_extraViewers.clear();
    m_defaultViewer = nullptr;
    delete m_dropHelper; // leaves the event system before the kernel goes
    m_dropHelper = nullptr;
    delete m_loadInNewViewportAction;
    m_loadInNewViewportAction = nullptr;
}

// --- construction ---------------------------------------------------------------------------------

void Scenewright::openLogFileAndConsole()
{
    // Without a log file or console the window works all the same.
    try {
        const std::string logFile = initLogFile("Vyr");
        m_console = new ConsoleWidget(logFile, nullptr);
        consoleLayout->addWidget(m_console);
    } catch (...) {
    }
    // Both have the start-up lines now.
    Logger::Util::releaseEarlyLines();
}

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

QWidget* Scenewright::viewerContainer()
{
    if (!m_viewerContainer) {
        m_viewerContainer = new QWidget();
        m_viewerContainer->setObjectName("ViewerContainer");
        new QHBoxLayout(m_viewerContainer);
        setCentralWidget(m_viewerContainer); // the form's central widget goes
        m_centralWidget = nullptr;
        verticalLayout = nullptr;
    }
    return m_viewerContainer;
}

void Scenewright::installCentralViewer()
{
    IOSGViewer* viewer = dynamic_cast<IOSGViewer*>(m_kernel->getPluginFactory()->getDefaultInstance(viewerClassId()));
    if (!viewer)
        VLOG_ERROR << "Failed to get the default viewer plugin from kernel.\n";
    auto* interaction = dynamic_cast<IQtInteraction*>(viewer);
    if (!interaction)
        return;
    if (interaction->getWidgets().empty()) {
        VLOG_FATAL << "The default ViewerWindow has no Widget???";
        return;
    }
    viewerContainer()->layout()->addWidget(viewer->getWidget());
    viewer->setModel(m_defaultModel);

    if (m_defaultModel) {
        if (QAction* undo = m_defaultModel->createUndoAction())
            m_MenuUndo->addAction(undo);
        if (QAction* redo = m_defaultModel->createRedoAction())
            m_MenuUndo->addAction(redo);
        if (QAction* clear = m_defaultModel->createClearUndoAction()) {
            m_MenuUndo->addAction(clear);
            connect(clear, &QAction::triggered, this, &Scenewright::clearUndoStackSlot);
        }
    }
    update();
}

void Scenewright::takePluginStatusBar()
{
    bool taken = false;
    for (IQtInteraction* interaction : m_kernel->getPluginFactory()->getInstances<IQtInteraction>()) {
        QStatusBar* statusBar = interaction->getStatusBar();
        if (!statusBar)
            continue;
        if (taken) {
            VLOG_WARN << "Multiple status bars provided, only one supported.\n";
            continue;
        }
        setStatusBar(statusBar); // deletes the form's status bar
        m_StatusBar = statusBar;
        taken = true;
    }
}

void Scenewright::applyProgramOptions()
{
    po::variables_map& options = m_kernel->getVariablesMap();
    if (options.count("fullscreen"))
        m_ActionFullScreen->setChecked(true);
    if (options.count("loadFile")) {
        loadFile(options["loadFile"].as<std::string>(), false);
        // A one-shot option: never written back to "config.ini".
        options.erase("loadFile");
    }
}

void Scenewright::releaseViewerWidgets()
{
    if (!m_viewerContainer)
        return;
    if (centralWidget() == m_viewerContainer)
        takeCentralWidget();
    std::vector<IOSGViewer*> viewers = m_extraViewers;
    viewers.push_back(m_defaultViewer);
    for (IOSGViewer* viewer : viewers) {
        QWidget* widget = viewer ? viewer->getWidget() : nullptr;
        if (widget && widget->parentWidget() == m_viewerContainer) {
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    delete m_viewerContainer.data();
}

// --- scenes -----------------------------------------------------------------------------------------

void Scenewright::loadFile(const std::string& path, bool replace)
{
    if (m_defaultModel)
        m_defaultModel->executeCommand(new MODCMD::LoadScene(path, replace));
    else
        VLOG_ERROR << "Scenewright::loadFile: There is no scene model to load " << path << " into.";
    m_sceneLoaded = true;
    if (m_defaultViewer)
        m_defaultViewer->resetView();
}

QString Scenewright::askForSceneFile()
{
    std::string selected;
    const std::string filter = IFileIO::createReaderFilter(m_kernel, true, true, &selected);
    QString selectedFilter = QString::fromStdString(selected);
    return getUserDialogs().getOpenFileName(this, tr("Load Scene or Model..."), QString(),
                                            QString::fromStdString(filter), &selectedFilter);
}

void Scenewright::load()
{
    const QString path = askForSceneFile();
    if (!path.isNull())
        loadFile(path.toStdString(), true);
}

void Scenewright::addFilesToSceneSlot()
{
    const QString path = askForSceneFile();
    if (!path.isNull())
        loadFile(path.toStdString(), false);
}

void Scenewright::save()
{
    std::string selected;
    const std::string filter = IFileIO::createWriterFilter(m_kernel, true, true, &selected);
    QString selectedFilter = QString::fromStdString(selected);
    const QString path = getUserDialogs().getSaveFileName(this, tr("Save Scene or Model as..."), QString(),
                                                          QString::fromStdString(filter), &selectedFilter);
    if (path.isNull())
        return;
    if (!m_defaultModel) {
        VLOG_ERROR << "Scenewright::save: There is no scene model to save.";
        return;
    }
    // Not undoable: the model runs it once and leaves it to us.
    MODCMD::SaveScene command(path.toStdString());
    m_defaultModel->executeCommand(&command);
}

void Scenewright::clearUndoStackSlot()
{
    if (m_defaultModel && m_defaultModel->getUndoStack())
        m_defaultModel->getUndoStack()->clear();
}

// --- window layouts ---------------------------------------------------------------------------------

void Scenewright::saveLayout()
{
    const QString folder = QString::fromStdString(getApplicationDataDirectory()) + QDir::separator();
    QtApplication::saveLayout(folder + m_layoutFile, folder + m_geometryFile);
}

void Scenewright::loadLayout()
{
    restoreLayout(m_layoutFile, m_geometryFile);
}

std::pair<QString, QString> Scenewright::layoutPair(const QString& chosenFile)
{
    // The base name ends at the first dot: "my.view.layout" names my.layout and my.geometry.
    const QFileInfo chosen(chosenFile);
    m_lastLayoutFolder = chosen.path();
    const QDir folder(chosen.path());
    return {folder.absoluteFilePath(chosen.baseName() + ".layout"),
            folder.absoluteFilePath(chosen.baseName() + ".geometry")};
}

void Scenewright::loadLayoutFromFile()
{
    const QString chosen = getUserDialogs().getOpenFileName(this, tr("Load UI Layout"), m_lastLayoutFolder,
                                                            tr("*.geometry *.layout"), nullptr);
    if (chosen.isEmpty())
        return;
    const auto [state, geometry] = layoutPair(chosen);
    restoreLayout(state, geometry);
}

void Scenewright::saveLayoutAsFile()
{
    const QString chosen = getUserDialogs().getSaveFileName(this, tr("Save UI Layout"), m_lastLayoutFolder,
                                                            "*.geometry *.layout", nullptr);
    if (chosen.isEmpty())
        return;
    const auto [state, geometry] = layoutPair(chosen);
    QtApplication::saveLayout(state, geometry);
}

// --- full screen, stereo, head-mounted display ------------------------------------------------------

void Scenewright::fullScreen(bool on)
{
    if (on)
        showFullScreen();
    else
        showNormal();
}

void Scenewright::renderWindowFullScreen(bool on)
{
    if (!m_defaultViewer)
        return;
    if (!on) {
        m_defaultViewer->setFullScreen(false, std::vector<int>());
        return;
    }
    ScreenSelectionDialog dialog(ScreenSelectionDialog::desktopScreens());
    const std::vector<int> screens =
        getUserDialogs().exec(dialog) == QDialog::Accepted ? dialog.selectedScreens() : std::vector<int>();
    if (screens.empty())
        m_ActionRenderWindowFullScreen->setChecked(false); // calls this slot again, switching off
    else
        m_defaultViewer->setFullScreen(true, screens);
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
    const QString path = askForSceneFile();
    if (path.isNull())
        return;
    PluginFactory* factory = m_kernel->getPluginFactory();

    const std::string viewerName = "Scenewright_" + std::to_string(m_extraViewers.size());
    VLOG_INFO << "Scenewright::loadInNewViewport: Creating OSGViewer " << viewerName;
    PluginInstanceInfo info(viewerName);
    IPlugin* instance = factory->createInstance(viewerClassId(), &info, false);
    IOSGViewer* viewer = dynamic_cast<IOSGViewer*>(instance);
    if (!viewer) {
        VLOG_ERROR << "Scenewright::loadInNewViewport: No viewer could be created; " << path.toStdString()
                   << " is not loaded.";
        return;
    }
    m_extraViewers.push_back(viewer);

    const std::string modelName = "ScenewrightModel_" + std::to_string(m_extraModels.size());
    VLOG_INFO << "Scenewright::loadInNewViewport: Creating OSGModel " << modelName;
    // The nil identifier makes the model draw a random one.
    std::shared_ptr<IOSGModel> model =
        OSGModel::create(factory, m_kernel->getEventSystem(), modelName, boost::uuids::nil_uuid());
    m_extraModels.push_back(model);
    m_kernel->getModelRegistry()->addModel(model);
    viewer->setModel(model);

    if (Navigation::INavigationPlugin* navigation = findNavigationPlugin())
        navigation->attachNavigator(viewerName, viewer->getRenderView(), viewer);
    if (IPickmark* pickmark = getPickmark())
        pickmark->createInputMapper(viewer->getRenderView(), viewer, model, m_kernel->findConfigFile("Selection", ""));

    if (QWidget* widget = viewer->getWidget())
        viewerContainer()->layout()->addWidget(widget);
    dockPluginWidgets(dynamic_cast<IQtInteraction*>(viewer), m_MenuView);
    tabifyPluginDockWidgets();

    model->executeCommand(new MODCMD::LoadScene(path.toStdString(), true));
    viewer->resetView();
}

// --- drops ------------------------------------------------------------------------------------------

void Scenewright::reportDropWithoutFiles(const QDropEvent* dropEvent)
{
    VLOG_ERROR << "Dropped object does not contain file path!\n";
    if (m_defaultModel && m_defaultModel->getEventSystem()) {
        // Nobody in the system takes it; a plug-in may.
        QtEventRecord record;
        record.type = EventType::Drop;
        record.watched = this;
        record.event = const_cast<QDropEvent*>(dropEvent);
        m_defaultModel->getEventSystem()->dispatch(record);
    }
    const QStringList formats = dropEvent->mimeData() ? dropEvent->mimeData()->formats() : QStringList();
    for (int i = 0; i < formats.size(); ++i)
        VLOG_ERROR << "Format " << i << ": " << formats[i].toStdString();
}

void Scenewright::onDropEvent(const QDropEvent* dropEvent)
{
    if (!dropEvent)
        return;
    VLOG_INFO << "drop at: " << dropEvent->pos().x() << ", " << dropEvent->pos().y();

    const DroppedFiles dropped = droppedFiles(dropEvent->mimeData());
    if (dropped.outcome == DroppedFiles::Outcome::NoUrls) {
        reportDropWithoutFiles(dropEvent);
        return;
    }
    for (const std::string& url : dropped.ignored)
        VLOG_WARN << "Dropped " << url << " is not a local file; it is ignored.";
    if (dropped.outcome == DroppedFiles::Outcome::EmptyPath) {
        VLOG_ERROR << "Dropped file path is empty!";
        return;
    }
    if (dropped.paths.empty())
        return;

    bool replace = false;
    if (m_sceneLoaded) {
        AddFilesToSceneDialog dialog(nullptr);
        if (getUserDialogs().exec(dialog) != QDialog::Accepted) {
            VLOG_INFO << "Adding the dropped files was cancelled; nothing is loaded.";
            return;
        }
        replace = dialog.replacesScene();
    }
    // Only the first file of a drop can replace the scene.
    for (const std::string& path : dropped.paths) {
        loadFile(path, replace);
        replace = false;
    }
}
