/*
 * Brings up a viewer window around the default viewer plug-in and the default scene model, and
 * passes user actions on to helpers inherited from QtApplication. The constructor builds the form
 * first, then looks up viewer and model, takes in the plug-ins, and last restores the layout and
 * applies the options. Loads from the menus, the options and drops all end in loadFile and differ
 * only in the flag that says whether the scene is replaced. The destructor lets go of viewer,
 * model and drop helper while the kernel still runs.
 */
#include "Blankframe.h"

#include "DropEventHelper.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "PluginFactory.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QStatusBar>
#include <QTabWidget>

#include <vector>

// Resource bundles of static libraries are registered by name, outside any namespace.
static void registerBlankframeResources()
{
    Q_INIT_RESOURCE(Blankframe);
}

Blankframe::Blankframe(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags)
    : QtApplication(argc, argv, parent, flags, "Blankframe", viewerProgramOptions(), true)
    , m_layoutFile("BlankframeLayout.bin")
    , m_geometryFile("BlankframeGeometry.bin")
    , m_layoutFolder(QCoreApplication::applicationDirPath())
{
    // Registered before the form is built, so that whatever setupUi takes from the bundle is
    // found.
    registerBlankframeResources();
    setupUi(this);
    m_console = openLogFileAndConsole("Harnwick", consoleLayout);
    tabWidget->setTabText(0, tr("Console"));
    tabWidget->setCurrentIndex(0);

    // The cast leaves m_viewer null when there is no default instance or it is not an IOSGViewer.
    m_viewer = dynamic_cast<IOSGViewer*>(m_kernel->getPluginFactory()->getDefaultInstance(viewerClassId()));
    m_model =
        std::dynamic_pointer_cast<IOSGModel>(m_kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    m_dropEventHelper = new DropEventHelper(m_kernel->getEventSystem(), nullptr);
    connect(m_dropEventHelper, &DropEventHelper::newDropEvent, this, &Blankframe::onDropEvent);

    setUpCentralWidget();
    addPluginDockWidgets(m_MenuView);
    addPluginToolBars();
    addPluginMenus(m_MenuPlugins);
    if (QStatusBar* statusBar = adoptPluginStatusBar())
        m_StatusBar = statusBar;
    registerNavigationPlugin();
    registerPickmark();
    // Has to follow the plug-ins' docks and tool bars, since a saved window state can only place
    // those that already exist.
    restoreLayout(m_layoutFile, m_geometryFile);
    applyProgramOptions();
}

Blankframe::~Blankframe()
{
    releaseViewerWidgets({m_viewer});
    resetSelection();
    unregisterNavigationPlugin();
    // Drops only the window's share; the model lives on while others hold one.
    m_model.reset();
    m_viewer = nullptr;
    delete m_dropEventHelper; // leaves the event system before the kernel goes
    m_dropEventHelper = nullptr;
}

void Blankframe::setUpCentralWidget()
{
    if (!installCentralViewer(m_viewer, m_model, m_MenuUndo))
        return;
    // The form's central widget is gone.
    m_centralWidget = nullptr;
    verticalLayout = nullptr;
}

void Blankframe::applyProgramOptions()
{
    // A file named in the options is added to the scene, not put in its place.
    applyViewerProgramOptions(m_ActionFullScreen, [this](const std::string& path) { loadFile(path, false); });
}

// --- scenes -----------------------------------------------------------------------------------------

void Blankframe::loadFile(const std::string& path, bool resetScene)
{
    loadSceneFile(m_model.get(), m_viewer, path, resetScene);
    m_sceneLoaded = true;
}

void Blankframe::load()
{
    // A null path means the dialog was cancelled; nothing is loaded then.
    const QString path = askForSceneFile(true);
    if (!path.isNull())
        loadFile(path.toStdString(), true);
}

void Blankframe::addFilesToSceneSlot()
{
    const QString path = askForSceneFile(true);
    if (!path.isNull())
        loadFile(path.toStdString(), false);
}

void Blankframe::save()
{
    saveSceneAs(m_model.get(), true);
}

// --- window layouts ---------------------------------------------------------------------------------

void Blankframe::loadLayout()
{
    restoreLayout(m_layoutFile, m_geometryFile);
}

void Blankframe::saveLayout()
{
    saveLayoutToDataFolder(m_layoutFile, m_geometryFile);
}

void Blankframe::loadLayoutFromFile()
{
    loadLayoutFromChosenFile(m_layoutFolder);
}

void Blankframe::saveLayoutAsFile()
{
    saveLayoutAsChosenFile(m_layoutFolder);
}

// --- full screen ------------------------------------------------------------------------------------

void Blankframe::fullScreen(bool on)
{
    setWindowFullScreen(on);
}

void Blankframe::renderWindowFullScreen(bool on)
{
    renderViewerFullScreen(m_viewer, m_ActionRenderWindowFullScreen, on);
}

// --- drops ------------------------------------------------------------------------------------------

void Blankframe::onDropEvent(const QDropEvent* dropEvent)
{
    // Never asks: the first file replaces the scene, the others are added to it.
    bool resetScene = true;
    // With three files a, b and c, the calls are loadFile(a, true), loadFile(b, false) and
    // loadFile(c, false), so the scene ends up holding all three.
    for (const std::string& path : droppedSceneFiles(dropEvent, m_model.get())) {
        loadFile(path, resetScene);
        resetScene = false;
    }
}
