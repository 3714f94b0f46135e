#pragma once
// Base of every viewer program's main window: at once the top-level Qt window and the application
// object. Constructing it brings the system up (kernel and plug-in libraries, Qt and scene-graph
// log hooks, the scene graph, the default scene model, one instance of every plug-in); its
// operations take in what the plug-ins contribute (docks, tool bars, menus), hook the navigation
// and selection plug-ins into every viewer, and save and restore the window layout. Destroying it
// takes the system down again.

#include "Application.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <boost/uuid/uuid.hpp>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ConsoleWidget;
class IOSGModel;
class IOSGViewer;
class IPickmark;
class IQtInteraction;
class QAction;
class QDockWidget;
class QDropEvent;
class QLayout;
class QMenu;
class QStatusBar;
class UserDialogs;

namespace Navigation {
class INavigationPlugin;
}

class QtApplication : public QMainWindow, public Application
{
    Q_OBJECT

public:
    // Start-up, in this order: the application object (kernel, plug-in libraries, options), Qt's
    // and the scene graph's log redirection, for the first window of the process the scene graph
    // (plug-in libraries registered from the kernel's plug-in folder, then initialised; a failure is
    // logged and start-up goes on), and with createDefaultModel the default scene model, registered
    // under ModelRegistry::defaultModelId(), followed by one instance of every plug-in class.
    QtApplication(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags, const std::string& applicationName,
                  boost::program_options::options_description options, bool createDefaultModel);
    // Writes "config.ini", destroys the kernel with every plug-in instance, and shuts the scene
    // graph down when the last window of the process goes.
    ~QtApplication() override;

    // The contributions of every plug-in instance that implements IQtInteraction, in instance
    // order. Meant to run once, after the derived window's form exists.
    // Docks every plug-in widget (hidden, tabbed together in the right dock area) and puts one
    // submenu per plug-in with the docks' show/hide actions into `menu`.
    void addPluginDockWidgets(QMenu* menu);
    void addPluginToolBars();
    // One submenu titled with the plug-in's name per plug-in menu, under `menu`.
    void addPluginMenus(QMenu* menu);
    // Tabs every plug-in dock onto the first one.
    void tabifyPluginDockWidgets();

    // Attach (detach) the navigation plug-in, when one is installed, to (from) every viewer.
    void registerNavigationPlugin();
    void registerNavigationPlugin(Navigation::INavigationPlugin* navigation);
    void unregisterNavigationPlugin();
    void unregisterNavigationPlugin(Navigation::INavigationPlugin* navigation);
    // Keeps the selection plug-in and has it create an input mapper for every viewer.
    void registerPickmark();
    void registerPickmark(IPickmark* pickmark);
    // Has the selection plug-in release the models its handlers hold.
    void resetSelection();

    // A state file holds exactly the bytes of saveState(0), a geometry file those of
    // saveGeometry(). A relative name is looked for in the current folder, then in the
    // application-data folder. Missing, empty and corrupt files are logged and leave the window
    // as it is; false when either file was not applied.
    bool restoreLayout(QString stateFile, QString geometryFile);
    // Writes each file whole or not at all (a failure is logged); false when either failed.
    bool saveLayout(QString stateFile, QString geometryFile);

    // Fades floating plug-in docks without the keep-opaque flag while they are inactive. Never
    // takes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The questions the window asks the user go through this object; tests replace it.
    void setUserDialogs(std::shared_ptr<UserDialogs> dialogs);
    UserDialogs& getUserDialogs() const { return *m_userDialogs; }

    const std::list<QDockWidget*>& getPluginDockWidgets() const { return m_pluginDocks; }

    // Live windows of this process; the scene graph runs while it is above zero.
    static int getInstanceCount();
    static const boost::uuids::uuid& navigationPluginClassId();
    static const boost::uuids::uuid& pickmarkClassId();
    // 223fb851-8523-11b1-560f-61c2463f6d29
    static const boost::uuids::uuid& viewerClassId();

    // The viewer programs' own options, captioned "Allowed options": "fullscreen" and "loadFile".
    static boost::program_options::options_description viewerProgramOptions();

protected:
    // Docks the widgets of one plug-in and adds its submenu to `menu` (also for viewers created
    // later). A widget that already has a parent is logged and left where it is.
    void dockPluginWidgets(IQtInteraction* interaction, QMenu* menu);
    // The navigation plug-in's default instance, or null when none is installed.
    Navigation::INavigationPlugin* findNavigationPlugin();
    IPickmark* getPickmark() const { return m_pickmark; }

    // --- what the viewer programs' windows have in common ---

    // Attaches the log file named after `prefix` and puts a console showing it into `layout`; null
    // when there is none (the window works all the same). The early start-up lines go to both.
    ConsoleWidget* openLogFileAndConsole(const std::string& prefix, QLayout* layout);
    // The central widget that holds the viewers side by side (object name "ViewerContainer"); made,
    // replacing the form's central widget, when first needed.
    QWidget* viewerContainer();
    // Makes the viewer's widget the central one and gives it the model, whose undo and redo actions
    // go into `undoMenu`. A missing viewer and a viewer without widgets are logged; false then.
    bool installCentralViewer(IOSGViewer* viewer, const std::shared_ptr<IOSGModel>& model, QMenu* undoMenu);
    // Takes the viewers' widgets out of the window before it goes: they belong to their plug-ins.
    void releaseViewerWidgets(const std::vector<IOSGViewer*>& viewers);
    // The first plug-in status bar becomes the window's; further ones are logged and left alone.
    // The status bar taken, or null.
    QStatusBar* adoptPluginStatusBar();

    // Loads a scene file into the model through an undoable load command (replace resets the
    // scene first), then resets the viewer's view when there is one.
    static void loadSceneFile(IOSGModel* model, IOSGViewer* viewer, const std::string& path, bool replace);
    // Asks for a scene file to read, offering every reader plug-in's patterns; null when cancelled.
    // The dialog preselects "All Files (*.*)" or, without preselectAllFiles, every supported file.
    QString askForSceneFile(bool preselectAllFiles);
    // Asks for a file name and saves the model's scene there through the writer plug-ins.
    void saveSceneAs(IOSGModel* model, bool preselectAllFiles);

    // Writes the window's layout pair under these names into the application-data folder.
    bool saveLayoutToDataFolder(const QString& stateName, const QString& geometryName);
    // Ask for a ".layout" or ".geometry" file, starting in `folder`, and restore (save) the pair
    // named by its base name in its folder, which becomes `folder`. Nothing happens when cancelled.
    void loadLayoutFromChosenFile(QString& folder);
    void saveLayoutAsChosenFile(QString& folder);

    // Applies this run's viewer program options: "fullscreen" checks `fullScreenAction`; "loadFile"
    // goes to `loadFile` and is then dropped from the options, a one-shot option that, written back
    // to "config.ini", would reload the file at every start.
    void applyViewerProgramOptions(QAction* fullScreenAction, const std::function<void(const std::string&)>& loadFile);

    void setWindowFullScreen(bool on);
    // Switches the viewer's render window to full screen on the screens the user picks; when the
    // user picks none or cancels, `action` (the checkable action that asked) is unchecked again.
    // While the render window is a window of its own, `action`'s shortcut works in it too.
    void renderViewerFullScreen(IOSGViewer* viewer, QAction* action, bool on);

    // The local files a drop names, in drop order. URLs that are not local files are logged and
    // left out; a file URL without a path refuses the whole drop (logged). A drop without URLs is
    // logged with its formats and passed on as a drop event through the model's event system.
    std::vector<std::string> droppedSceneFiles(const QDropEvent* dropEvent, IOSGModel* model);

private slots:
    void dockTopLevelChanged(bool topLevel);

private:
    void startSceneGraph(int argc, char** argv);
    void createDefaultModelAndInstances();
    // The bytes of a layout file, or empty (logged) when it is missing or empty; `path` is the file
    // looked at last. A file that is there but not read is noted as refused.
    QByteArray readLayoutFile(const QString& name, std::string& path);
    bool writeLayoutFile(const QString& name, const QByteArray& bytes) const;
    void reportDropWithoutFiles(const QDropEvent* dropEvent, IOSGModel* model);

    std::list<QDockWidget*> m_pluginDocks;
    IPickmark* m_pickmark = nullptr;
    std::map<QDockWidget*, bool> m_keepOpaque;
    // The default model lives as long as the window, also when no viewer holds it.
    std::shared_ptr<IOSGModel> m_ownDefaultModel;
    std::shared_ptr<UserDialogs> m_userDialogs;
    QPointer<QWidget> m_viewerContainer;
};
