/*
 * Runs the life of a viewer program's main window and its dealings with plug-ins. The constructor
 * starts the scene graph before it makes the model and the plug-in instances; the destructor drops
 * those before it stops the scene graph, and the process-wide liveWindows count decides which
 * window does either. Docks, tool bars, menus and viewers are found by asking the kernel's plug-in
 * factory for instances of an interface, so a call covers the instances existing at that moment.
 * Reading and saving layouts share m_refusedFiles: a file refused on reading is kept aside before
 * saving replaces it.
 */
#include "QtApplication.h"

#include "INavigationPlugin.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "IPickmark.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "OSGChangeList.h"
#include "OSGInit.h"
#include "OSGModel.h"
#include "OSGULogRedirection.h"
#include "OSGUSharedObjectRegistration.h"
#include "PluginFactory.h"
#include "PluginRegistration.h"
#include "QtMessageHandler.h"
#include "RegularFile.h"
#include "UserDialogs.h"
#include "Uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QToolBar>

// Resource bundles of static libraries are registered by name, outside any namespace.
static void registerApplicationBaseResources()
{
    // Without this reference the linker may leave the bundle out, and paths such as
    // ":/ApplicationBase/vyr.ico" would not resolve.
    Q_INIT_RESOURCE(ApplicationBase);
}

namespace {

// Windows alive in this process: the first starts the scene graph, the last shuts it down.
int liveWindows = 0;

struct PluginTexts
{
    std::string name;
    std::string description;
};

// The name and description of the registration behind a contribution; empty without one.
PluginTexts textsOf(IQtInteraction* interaction)
{
    // A cross-cast between two interfaces of one object. A null interaction, or one that is no
    // IPlugin, falls through to the empty texts.
    if (IPlugin* plugin = dynamic_cast<IPlugin*>(interaction))
        if (const PluginRegistration* registration = plugin->getRegistration())
            return {registration->name, registration->description};
    return {};
}

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QtApplication::QtApplication(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags,
                             const std::string& applicationName, boost::program_options::options_description options,
                             bool createDefaultModel)
    : QMainWindow(parent, flags)
    , Application(argc, argv, applicationName, std::move(options), false)
    , m_userDialogs(std::make_shared<UserDialogs>())
{
    // Both log hooks go in before startSceneGraph(), so that messages from its start-up are
    // already redirected.
    installQtMessageHandler();
    OSGU::installOpenSGLogRedirection();
    // The count does not include this window yet: the first window sees 0 and starts the scene
    // graph, a second sees 1 and shares it.
    if (liveWindows == 0)
        startSceneGraph(argc, argv);
    if (createDefaultModel)
        createDefaultModelAndInstances();
    ++liveWindows;

    registerApplicationBaseResources();
    setWindowIcon(QIcon(":/ApplicationBase/vyr.ico"));
}

QtApplication::~QtApplication()
{
    // The settings are written first, while the kernel and the plug-in instances still exist.
    writeConfigFile();
    --liveWindows;
    // The model is an event handler of the kernel's event system: it must go before the kernel.
    m_ownDefaultModel.reset();
    // The pointer is not owned; it is cleared before the plug-in instances go with the kernel.
    m_pickmark = nullptr;
    delete m_kernel; // the plug-in instances, then the kernel's services
    // Base class destructors run after this body and find null instead of a dangling pointer.
    m_kernel = nullptr;
    // Of two windows, the first to go leaves a count of 1 and the scene graph running; the second
    // leaves 0 and stops it, after its own model and plug-in instances are gone.
    if (liveWindows == 0)
        OSG::osgExit();
}

void QtApplication::startSceneGraph(int argc, char** argv)
{
    // All of this comes before osgInit(), so that the change list default and the registered
    // libraries are in place when the scene graph initialises.
    OSG::ChangeList::setReadWriteDefault(true);
    OSG::preloadSharedObject("OSGImageFileIO");
    OSG::preloadSharedObject("OSGFileIO");
    // Only the program's own plug-in folder, never one derived from the command line.
    std::vector<std::string> folders;
    if (!m_kernel->getPluginDirectory().empty())
        folders.push_back(m_kernel->getPluginDirectory());
    OSGU::registerSharedObjectFilesWithOpenSG(argc, argv, folders);
    if (!OSG::osgInit(argc, argv))
        VLOG_ERROR << "OSG::osgInit() failed.";
}

void QtApplication::createDefaultModelAndInstances()
{
    PluginFactory* factory = m_kernel->getPluginFactory();
    // The window must keep this owning pointer: the registry holds the model only weakly, and
    // without another owner it would be destroyed as soon as this method returned.
    m_ownDefaultModel =
        OSGModel::create(factory, m_kernel->getEventSystem(), "default", ModelRegistry::defaultModelId());
    m_kernel->getModelRegistry()->addModel(m_ownDefaultModel);
    // Plug-in constructors find the model in the registry.
    factory->createOneInstanceOfAll();
}

int QtApplication::getInstanceCount()
{
    return liveWindows;
}

const boost::uuids::uuid& QtApplication::navigationPluginClassId()
{
    // Its bytes stand in the order in which the text writes them.
    static const boost::uuids::uuid id = Util::uuidFromString("7E90E8AB-38C0-4a7e-B762-F93000715199", false);
    return id;
}

const boost::uuids::uuid& QtApplication::pickmarkClassId()
{
    // Parsed once, on the first call; later calls return the same object, so the reference stays
    // valid.
    static const boost::uuids::uuid id = Util::uuidFromString("915dbdfb-f01a-48a8-9ccb-d34db2557e39", false);
    return id;
}

void QtApplication::setUserDialogs(std::shared_ptr<UserDialogs> dialogs)
{
    // Null brings back the standard dialogs, so getUserDialogs() can dereference the pointer
    // without a check.
    m_userDialogs = dialogs ? std::move(dialogs) : std::make_shared<UserDialogs>();
}

// --- plug-in contributions ----------------------------------------------------------------------

void QtApplication::dockPluginWidgets(IQtInteraction* interaction, QMenu* menu)
{
    // Leaving before the submenu is made keeps a plug-in without widgets from adding an empty
    // entry.
    if (!interaction || interaction->getWidgets().empty())
        return;
    const std::vector<std::uint8_t>& placements = interaction->getWidgetPlacements();
    const PluginTexts texts = textsOf(interaction);
    QMenu* submenu = menu ? menu->addMenu(toQString(texts.name)) : nullptr;

    std::size_t index = 0;
    for (QWidget* widget : interaction->getWidgets()) {
        // A missing placement code counts as zero.
        const bool keepOpaque = index < placements.size() && placements[index] != 0;
        // Counted before the skips below, so that codes stay paired with their widgets: for a null
        // widget followed by a real one with codes 0 and 1, the real one still reads code 1.
        ++index;
        if (!widget)
            continue;
        // Docking would reparent the widget and so take it away from its present place.
        if (widget->parent()) {
            VLOG_WARN << "Widget of QtInteraction instance " << static_cast<const void*>(interaction) << " (plugin '"
                      << texts.name << "') already has a parent.\n";
            continue;
        }
        QString title = widget->windowTitle();
        if (title.isEmpty())
            title = QCoreApplication::translate("QtApplication", "Developer forgot to give the widget a title");

        auto* dock = new QDockWidget(this, Qt::WindowFlags());
        // Stored before the event filter is installed, because eventFilter() looks the dock up
        // here.
        m_keepOpaque[dock] = keepOpaque;
        dock->installEventFilter(this);
        connect(dock, &QDockWidget::topLevelChanged, this, &QtApplication::dockTopLevelChanged);
        dock->setWindowTitle(title);
        // restoreState() recognises a dock by its object name, so a changed widget title makes
        // layouts saved earlier miss this dock.
        dock->setObjectName(title);
        // From here on the widget has a parent, so docking the same plug-in again ends in the
        // warning above and makes no second dock for it.
        dock->setWidget(widget);
        dock->setToolTip(toQString(texts.description));
        dock->toggleViewAction()->setText(title);
        if (submenu)
            submenu->addAction(dock->toggleViewAction());
        addDockWidget(Qt::RightDockWidgetArea, dock);
        // Stays hidden until its toggle action or a restored layout shows it.
        dock->hide();
        m_pluginDocks.push_back(dock);
    }
}

void QtApplication::addPluginDockWidgets(QMenu* menu)
{
    for (IQtInteraction* interaction : m_kernel->getPluginFactory()->getInstances<IQtInteraction>())
        dockPluginWidgets(interaction, menu);
    if (menu && menu->isEmpty())
        menu->setEnabled(false);
    // Tabbing waits until the docks of all plug-ins are in the list.
    tabifyPluginDockWidgets();
}

void QtApplication::tabifyPluginDockWidgets()
{
    // An empty list has no front element, and a single dock has nothing to be tabbed with.
    if (m_pluginDocks.size() < 2)
        return;
    QDockWidget* first = m_pluginDocks.front();
    // For docks A, B and C the calls are (A, B) and (A, C), which puts all three into one tab
    // group.
    for (auto it = std::next(m_pluginDocks.begin()); it != m_pluginDocks.end(); ++it)
        tabifyDockWidget(first, *it);
}

void QtApplication::addPluginToolBars()
{
    for (IQtInteraction* interaction : m_kernel->getPluginFactory()->getInstances<IQtInteraction>()) {
        const PluginTexts texts = textsOf(interaction);
        for (QToolBar* toolBar : interaction->getToolBars()) {
            if (!toolBar)
                continue;
            toolBar->setParent(this);
            // saveState() tells tool bars apart by their object names.
            if (toolBar->objectName().isEmpty())
                toolBar->setObjectName(toQString(texts.name));
            toolBar->setWindowTitle(toQString(texts.name));
            toolBar->setToolTip(toQString(texts.description));
            addToolBar(toolBar);
        }
    }
}

void QtApplication::addPluginMenus(QMenu* menu)
{
    if (!menu)
        return;
    // QMenu::addMenu() takes no ownership of a menu passed in: the plug-in's menu stays the
    // plug-in's, while the submenu made around it belongs to `menu`.
    for (IQtInteraction* interaction : m_kernel->getPluginFactory()->getInstances<IQtInteraction>()) {
        const PluginTexts texts = textsOf(interaction);
        for (QMenu* pluginMenu : interaction->getMenus())
            if (pluginMenu)
                menu->addMenu(toQString(texts.name))->addMenu(pluginMenu);
    }
    if (menu->isEmpty())
        menu->setEnabled(false);
}

bool QtApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Looking up a dock that is not in m_keepOpaque enters it as false, so it fades like one
    // without the flag.
    if (event->type() == QEvent::ActivationChange)
        if (auto* dock = qobject_cast<QDockWidget*>(watched))
            if (!m_keepOpaque[dock])
                dock->setWindowOpacity(dock->isActiveWindow() ? 0.999999 : 0.5);
    return false;
}

void QtApplication::dockTopLevelChanged(bool topLevel)
{
    // One slot serves every plug-in dock, so sender() tells which one changed; it is null when the
    // slot is called directly.
    auto* dock = qobject_cast<QDockWidget*>(sender());
    if (!dock)
        return;
    // A dock that has just floated becomes the active window; once docked again, it hands
    // activation back to the main window. eventFilter() adjusts the opacity on such changes.
    if (topLevel)
        dock->activateWindow();
    else
        activateWindow();
}

// --- navigation and selection -------------------------------------------------------------------

Navigation::INavigationPlugin* QtApplication::findNavigationPlugin()
{
    // A plug-in that lacks the interface gives null as well, which the overloads taking a pointer
    // treat as nothing to do.
    return dynamic_cast<Navigation::INavigationPlugin*>(
        m_kernel->getPluginFactory()->getDefaultInstance(navigationPluginClassId()));
}

void QtApplication::registerNavigationPlugin()
{
    registerNavigationPlugin(findNavigationPlugin());
}

void QtApplication::registerNavigationPlugin(Navigation::INavigationPlugin* navigation)
{
    if (!navigation)
        return;
    for (IOSGViewer* viewer : m_kernel->getPluginFactory()->getInstances<IOSGViewer>()) {
        if (viewer->isNavigationDisabled())
            continue;
        QWidget* widget = viewer->getWidget();
        // A viewer without a widget is still attached, under an empty name.
        const std::string name = widget ? widget->windowTitle().toStdString() : std::string();
        navigation->attachNavigator(name, viewer->getRenderView(), viewer);
    }
}

void QtApplication::unregisterNavigationPlugin()
{
    unregisterNavigationPlugin(findNavigationPlugin());
}

void QtApplication::unregisterNavigationPlugin(Navigation::INavigationPlugin* navigation)
{
    if (!navigation)
        return;
    // Viewers passed over when attaching are included here, so detachNavigator() has to accept a
    // render view that was never attached.
    for (IOSGViewer* viewer : m_kernel->getPluginFactory()->getInstances<IOSGViewer>())
        navigation->detachNavigator(viewer->getRenderView());
}

void QtApplication::registerPickmark()
{
    IPickmark* pickmark = dynamic_cast<IPickmark*>(m_kernel->getPluginFactory()->getDefaultInstance(pickmarkClassId()));
    // Unlike the navigation plug-in, a missing pickmark is logged as an error; m_pickmark then
    // keeps its earlier value.
    if (!pickmark) {
        VLOG_ERROR << "Pickmark not found.";
        return;
    }
    registerPickmark(pickmark);
}

void QtApplication::registerPickmark(IPickmark* pickmark)
{
    if (!pickmark)
        return;
    // Kept for resetSelection(), even when no viewer exists yet. Viewers created after this call
    // get no input mapper from it, and a repeated call asks for one for every viewer again.
    m_pickmark = pickmark;
    for (IOSGViewer* viewer : m_kernel->getPluginFactory()->getInstances<IOSGViewer>())
        pickmark->createInputMapper(viewer->getRenderView(), viewer, viewer->getModel(),
                                    m_kernel->findConfigFile("Selection", ""));
}

void QtApplication::resetSelection()
{
    if (m_pickmark)
        m_pickmark->releaseModels();
}

// --- window layout files ------------------------------------------------------------------------

QByteArray QtApplication::readLayoutFile(const QString& name, std::string& path)
{
    // Only a regular file of bounded size: a named pipe would block the window for good, a link to
    // an endless device would be read until memory runs out.
    path = QFile::encodeName(name).toStdString();
    std::string bytes;
    std::string error;
    bool read = Util::RegularFile::read(path, Util::RegularFile::MaxSettingsBytes, bytes, error);
    bool there = Util::RegularFile::exists(path);
    // The application-data folder is tried only when nothing stands at the first place. If
    // "main.layout" is in the current folder but cannot be read, that is reported and a copy in
    // the data folder is not used instead.
    if (!read && !there && QFileInfo(name).isRelative()) {
        path = m_applicationDataDirectory + "/" + path;
        read = Util::RegularFile::read(path, Util::RegularFile::MaxSettingsBytes, bytes, error);
        there = Util::RegularFile::exists(path);
    }
    // Noting the path makes a later save keep this file aside before writing over it.
    if (!read && there) {
        VLOG_WARN << "Window layout file " << path << " not read: " << error << "; the layout stays as it is.";
        m_refusedFiles.add(path);
        return QByteArray();
    }
    if (!read) {
        VLOG_INFO << "Window layout file " << name.toStdString() << " not found; the layout stays as it is.";
        return QByteArray();
    }
    // An empty file counts as read and is not noted as refused; the empty array still tells
    // restoreLayout() that there is nothing to apply.
    if (bytes.empty())
        VLOG_INFO << "Window layout file " << path << " is empty; the layout stays as it is.";
    // The size is passed explicitly because layout bytes are binary and may contain zeros.
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

bool QtApplication::restoreLayout(QString stateFile, QString geometryFile)
{
    bool restored = true;
    std::string path;
    // State and geometry are handled independently: a bad state file does not keep the geometry
    // from being applied, though the result is then false.
    const QByteArray state = readLayoutFile(stateFile, path);
    if (state.isEmpty()) {
        restored = false;
    } else if (!restoreState(state, 0)) {
        VLOG_WARN << "Window layout file " << stateFile.toStdString() << " is not valid; the layout stays as it is.";
        // The file could be read, so readLayoutFile() did not note it; it is the content that Qt
        // rejected. `path` names the place actually read, which may be in the application-data
        // folder.
        m_refusedFiles.add(path);
        restored = false;
    } else {
        // A file that applies again needs no copy before the next save.
        m_refusedFiles.remove(path);
    }
    const QByteArray geometry = readLayoutFile(geometryFile, path);
    if (geometry.isEmpty()) {
        restored = false;
    } else if (!restoreGeometry(geometry)) {
        VLOG_WARN << "Window geometry file " << geometryFile.toStdString()
                  << " is not valid; the geometry stays as it is.";
        m_refusedFiles.add(path);
        restored = false;
    } else {
        m_refusedFiles.remove(path);
    }
    return restored;
}

bool QtApplication::writeLayoutFile(const QString& name, const QByteArray& bytes) const
{
    // Written whole or not at all, and only over a regular file: a failed write leaves an existing
    // file as it was. A file refused when it was read is kept beside it first.
    const std::string path = QFile::encodeName(name).toStdString();
    std::string warning;
    std::string error;
    const bool written = m_refusedFiles.write(
        path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), warning, error);
    // Reported apart from the result, since a warning does not decide whether the write succeeded.
    if (!warning.empty())
        VLOG_WARN << "Window layout file " << warning << ".";
    if (written)
        return true;
    VLOG_ERROR << "Cannot write window layout file " << path << ": " << error;
    return false;
}

bool QtApplication::saveLayout(QString stateFile, QString geometryFile)
{
    // The version number 0 has to match the one in restoreLayout(): restoreState() refuses a state
    // saved under another number.
    bool saved = true;
    // An empty state or geometry writes nothing and leaves an existing file alone.
    const QByteArray state = saveState(0);
    if (!state.isEmpty())
        saved = writeLayoutFile(stateFile, state);
    const QByteArray geometry = saveGeometry();
    // The write stands left of &&, so the geometry is written even when the state file failed; the
    // other way round it would be skipped.
    if (!geometry.isEmpty())
        saved = writeLayoutFile(geometryFile, geometry) && saved;
    return saved;
}
