// What the viewer programs' main windows share: log console, central viewer, status bar, scene
// files, layout files, full screen and dropped files.

#include "QtApplication.h"

#include "ConsoleWidget.h"
#include "DroppedFiles.h"
#include "EventSystem.h"
#include "IFileIO.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LoadScene.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "PluginFactory.h"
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
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>

#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

// The string is parsed once, on the first call; later calls return a reference to the same object.
const boost::uuids::uuid& QtApplication::viewerClassId()
{
    static const boost::uuids::uuid id = Util::uuidFromString("223fb851-8523-11b1-560f-61c2463f6d29", false);
    return id;
}

po::options_description QtApplication::viewerProgramOptions()
{
    // The second length is the least width kept for the description column, here half of the line.
    po::options_description options("Allowed options", po::options_description::m_default_line_length,
                                    po::options_description::m_default_line_length / 2);
    // "fullscreen" takes no value, so only its presence counts. The value type of "loadFile" must
    // stay the one that applyViewerProgramOptions reads with as<std::string>(), or that call
    // throws.
    options.add_options()("fullscreen", "enable fullscreen mode on startup")("loadFile", po::value<std::string>(),
                                                                             "Load scene file");
    return options;
}

// Reads the kernel's own option map by reference, so the command line must have been parsed into
// it before, and the erase below is seen by whoever reads the map later.
void QtApplication::applyViewerProgramOptions(QAction* fullScreenAction,
                                              const std::function<void(const std::string&)>& loadFile)
{
    po::variables_map& options = m_kernel->getVariablesMap();
    // Switching goes through the action, so its check mark and the slots connected to it follow.
    // The action must be checkable, since setChecked does nothing on others.
    if (options.count("fullscreen"))
        fullScreenAction->setChecked(true);
    if (options.count("loadFile")) {
        loadFile(options["loadFile"].as<std::string>());
        // Erased only after loading, so a second call does not load the same file again; if
        // loadFile throws, the entry stays.
        options.erase("loadFile");
    }
}

// --- window parts -----------------------------------------------------------------------------------

ConsoleWidget* QtApplication::openLogFileAndConsole(const std::string& prefix, QLayout* layout)
{
    ConsoleWidget* console = nullptr;
    // Without a log file or console the window works all the same.
    try {
        // The log file comes first because the console is built from its path. If this throws, no
        // console is made and the method returns null.
        const std::string logFile = initLogFile(prefix);
        // Made without a parent: a layout that is set on a widget gives it one, but with a null
        // layout the caller has to place and own the console.
        console = new ConsoleWidget(logFile, nullptr);
        if (layout)
            layout->addWidget(console);
    } catch (...) {
    }
    // Both have the start-up lines now.
    Logger::Util::releaseEarlyLines();
    return console;
}

// Makes the container on the first call and returns the same one after that, so several viewers
// can stand side by side in its horizontal layout.
QWidget* QtApplication::viewerContainer()
{
    if (!m_viewerContainer) {
        m_viewerContainer = new QWidget();
        m_viewerContainer->setObjectName("ViewerContainer");
        // A layout constructed with a widget installs itself there; installCentralViewer reaches
        // it through layout().
        new QHBoxLayout(m_viewerContainer);
        setCentralWidget(m_viewerContainer); // the form's central widget goes
    }
    return m_viewerContainer;
}

// All checks come before the first change, so a false result leaves the window and the viewer as
// they were. The viewer's class must also implement IQtInteraction; one that does not is refused
// without a log line.
bool QtApplication::installCentralViewer(IOSGViewer* viewer, const std::shared_ptr<IOSGModel>& model, QMenu* undoMenu)
{
    if (!viewer) {
        VLOG_ERROR << "Failed to get the default viewer plugin from kernel.\n";
        return false;
    }
    auto* interaction = dynamic_cast<IQtInteraction*>(viewer);
    if (!interaction)
        return false;
    if (interaction->getWidgets().empty()) {
        VLOG_FATAL << "The default ViewerWindow has no Widget???";
        return false;
    }
    // This makes the container the widget's parent, which is what releaseViewerWidgets later looks
    // for.
    viewerContainer()->layout()->addWidget(viewer->getWidget());
    viewer->setModel(model);

    // The actions are asked for only when there is a menu to show them, and the model may return
    // null for either.
    if (model && undoMenu) {
        if (QAction* undo = model->createUndoAction())
            undoMenu->addAction(undo);
        if (QAction* redo = model->createRedoAction())
            undoMenu->addAction(redo);
    }
    update();
    return true;
}

// Takes the viewers' widgets out before the container is deleted, because a QWidget deletes its
// children and the viewers would be left with dangling pointers.
void QtApplication::releaseViewerWidgets(const std::vector<IOSGViewer*>& viewers)
{
    if (!m_viewerContainer)
        return;
    // takeCentralWidget hands the container back without deleting it. If another widget has become
    // the central one, it stays in place.
    if (centralWidget() == m_viewerContainer)
        takeCentralWidget();
    for (IOSGViewer* viewer : viewers) {
        QWidget* widget = viewer ? viewer->getWidget() : nullptr;
        // Null viewers, viewers without a widget and widgets that now have another parent are
        // skipped.
        if (widget && widget->parentWidget() == m_viewerContainer) {
            // A widget without a parent is a window of its own; hidden explicitly, it does not
            // appear as one.
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    delete m_viewerContainer.data();
}

// The first status bar in the factory's order wins. With three on offer, the first is set, the
// other two are each logged, and the first is returned. With none, the form's own bar stays and
// the result is null.
QStatusBar* QtApplication::adoptPluginStatusBar()
{
    QStatusBar* taken = nullptr;
    for (IQtInteraction* interaction : m_kernel->getPluginFactory()->getInstances<IQtInteraction>()) {
        QStatusBar* statusBar = interaction->getStatusBar();
        if (!statusBar)
            continue;
        if (taken) {
            VLOG_WARN << "Multiple status bars provided, only one supported.\n";
            continue;
        }
        setStatusBar(statusBar); // deletes the form's status bar
        taken = statusBar;
    }
    return taken;
}

// --- scene files ------------------------------------------------------------------------------------

void QtApplication::loadSceneFile(IOSGModel* model, IOSGViewer* viewer, const std::string& path, bool replace)
{
    if (model)
        model->executeCommand(new MODCMD::LoadScene(path, replace));
    else
        VLOG_ERROR << "QtApplication::loadSceneFile: There is no scene model to load " << path << " into.";
    // The view is reset whether or not there was a model to load into.
    if (viewer)
        viewer->resetView();
}

QString QtApplication::askForSceneFile(bool preselectAllFiles)
{
    std::string selected;
    const std::string filter = IFileIO::createReaderFilter(m_kernel, true, true, &selected);
    // Qt preselects the filter entry that equals this text, so the literal has to match the
    // all-files entry in the filter list.
    QString selectedFilter = preselectAllFiles ? QString("All Files (*.*)") : QString::fromStdString(selected);
    return getUserDialogs().getOpenFileName(this, tr("Load Scene or Model..."), QString(),
                                            QString::fromStdString(filter), &selectedFilter);
}

void QtApplication::saveSceneAs(IOSGModel* model, bool preselectAllFiles)
{
    std::string selected;
    const std::string filter = IFileIO::createWriterFilter(m_kernel, true, true, &selected);
    QString selectedFilter = preselectAllFiles ? QString("All Files (*.*)") : QString::fromStdString(selected);
    const QString path = getUserDialogs().getSaveFileName(this, tr("Save Scene or Model as..."), QString(),
                                                          QString::fromStdString(filter), &selectedFilter);
    // Cancelling ends here quietly, before a missing model is reported.
    if (path.isNull())
        return;
    if (!model) {
        VLOG_ERROR << "QtApplication::saveSceneAs: There is no scene model to save.";
        return;
    }
    // Not undoable: the model runs it once and leaves it to us.
    MODCMD::SaveScene command(path.toStdString());
    model->executeCommand(&command);
}

// --- layout files -----------------------------------------------------------------------------------

bool QtApplication::saveLayoutToDataFolder(const QString& stateName, const QString& geometryName)
{
    // The separator is part of the folder string, so both names are simply appended and should be
    // plain file names.
    const QString folder = QString::fromStdString(getApplicationDataDirectory()) + QDir::separator();
    return saveLayout(folder + stateName, folder + geometryName);
}

namespace {

// The ".layout" and ".geometry" files named by the base name of a chosen file, in its folder. The
// base name ends at the first dot: "my.view.layout" names my.layout and my.geometry.
std::pair<QString, QString> layoutPairOf(const QString& chosenFile)
{
    // Either file of a pair may be chosen: "/work/view.geometry" gives /work/view.layout and
    // /work/view.geometry. A relative name is resolved against the current folder.
    const QFileInfo chosen(chosenFile);
    const QDir folder(chosen.path());
    return {folder.absoluteFilePath(chosen.baseName() + ".layout"),
            folder.absoluteFilePath(chosen.baseName() + ".geometry")};
}

} // namespace

// The caller's folder is both input and output: the dialog opens there, and a choice replaces it,
// while cancelling leaves it alone.
void QtApplication::loadLayoutFromChosenFile(QString& folder)
{
    const QString chosen =
        getUserDialogs().getOpenFileName(this, tr("Load UI Layout"), folder, tr("*.geometry *.layout"), nullptr);
    if (chosen.isEmpty())
        return;
    // Remembered before the files are read, so the next dialog opens here even if this layout is
    // refused.
    folder = QFileInfo(chosen).path();
    const auto [state, geometry] = layoutPairOf(chosen);
    restoreLayout(state, geometry);
}

void QtApplication::saveLayoutAsChosenFile(QString& folder)
{
    const QString chosen =
        getUserDialogs().getSaveFileName(this, tr("Save UI Layout"), folder, "*.geometry *.layout", nullptr);
    if (chosen.isEmpty())
        return;
    folder = QFileInfo(chosen).path();
    // A typed extension does not matter: "setup" and "setup.layout" both write setup.layout and
    // setup.geometry.
    const auto [state, geometry] = layoutPairOf(chosen);
    saveLayout(state, geometry);
}

// --- full screen ------------------------------------------------------------------------------------

void QtApplication::setWindowFullScreen(bool on)
{
    if (on)
        showFullScreen();
    else
        showNormal();
}

void QtApplication::renderViewerFullScreen(IOSGViewer* viewer, QAction* action, bool on)
{
    if (!viewer)
        return;
    if (!on) {
        // This also runs after an abandoned screen choice, when the action was never added to the
        // view; removeAction then does nothing.
        if (QWidget* view = viewer->getRenderView(); view && action)
            view->removeAction(action);
        viewer->setFullScreen(false, std::vector<int>());
        return;
    }
    ScreenSelectionDialog dialog(ScreenSelectionDialog::desktopScreens());
    // Cancel and OK with no box checked both give an empty list and are treated alike below. With
    // boxes 0 and 2 checked the list is {0, 2}.
    const std::vector<int> screens =
        getUserDialogs().exec(dialog) == QDialog::Accepted ? dialog.selectedScreens() : std::vector<int>();
    if (screens.empty()) {
        if (action)
            action->setChecked(false); // calls the asking slot again, switching off
    } else {
        viewer->setFullScreen(true, screens);
        // The action's shortcut belongs to this window; the full-screen render window is another
        // one, which may cover this one entirely, and must be left by the same key.
        if (QWidget* view = viewer->getRenderView(); view && action)
            view->addAction(action);
    }
}

// --- dropped files ----------------------------------------------------------------------------------

void QtApplication::reportDropWithoutFiles(const QDropEvent* dropEvent, IOSGModel* model)
{
    VLOG_ERROR << "Dropped object does not contain file path!\n";
    if (model && model->getEventSystem()) {
        // Nobody in the system takes it; a plug-in may.
        QtEventRecord record;
        record.type = EventType::Drop;
        record.watched = this;
        // The record takes a non-const event and only points to it, so it must not be used once
        // the drop has been handled.
        record.event = const_cast<QDropEvent*>(dropEvent);
        model->getEventSystem()->dispatch(record);
    }
    // The formats are named only; none of their data is read.
    const QStringList formats = dropEvent->mimeData() ? dropEvent->mimeData()->formats() : QStringList();
    for (int i = 0; i < formats.size(); ++i)
        VLOG_ERROR << "Format " << i << ": " << formats[i].toStdString();
}

// The caller gets only the paths; the reasons for an empty result go to the log. Two local files
// and a web address give two paths and one warning.
std::vector<std::string> QtApplication::droppedSceneFiles(const QDropEvent* dropEvent, IOSGModel* model)
{
    if (!dropEvent)
        return {};
    const DroppedFiles dropped = droppedFiles(dropEvent->mimeData());
    // Only a drop without any URL is offered to the plug-ins; a refused empty path is not.
    if (dropped.outcome == DroppedFiles::Outcome::NoUrls) {
        reportDropWithoutFiles(dropEvent, model);
        return {};
    }
    // Logged before the empty-path check, so ignored URLs are named even when the whole drop is
    // refused.
    for (const std::string& url : dropped.ignored)
        VLOG_WARN << "Dropped " << url << " is not a local file; it is ignored.";
    if (dropped.outcome == DroppedFiles::Outcome::EmptyPath) {
        VLOG_ERROR << "Dropped file path is empty!";
        return {};
    }
    return dropped.paths;
}
