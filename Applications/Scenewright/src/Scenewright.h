#pragma once
// The viewer program's main window. Constructing it brings the system up (see QtApplication); it
// then builds its form with the log console, makes the default viewer plug-in its central widget
// with the default scene model, takes in every plug-in's contributions, restores the last layout
// and applies the options "fullscreen" and "loadFile". Its slots load and save scenes through model
// commands, save and restore window layouts, switch full screen and stereo, take dropped files and
// open scenes in further viewers beside the first.

#include "QtApplication.h"
#include "ui_Scenewright.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class ConsoleWidget;
class DropEventHelper;
class IOSGModel;
class IOSGViewer;
class QDropEvent;

class Scenewright : public QtApplication, public Ui_ScenewrightClass
{
    Q_OBJECT

public:
    Scenewright(int argc, char** argv, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Gives the viewer widgets back to their plug-ins and releases the models before the base
    // takes the system down.
    ~Scenewright() override;

    // Loads a scene file into the default model through an undoable load command (replace resets
    // the scene first), then fits the default viewer's view. Marks the scene as loaded either way.
    void loadFile(const std::string& path, bool replace);

    IOSGViewer* getDefaultViewer() const { return m_defaultViewer; }
    std::shared_ptr<IOSGModel> getDefaultModel() const { return m_defaultModel; }
    bool isSceneLoaded() const { return m_sceneLoaded; }
    const std::vector<IOSGViewer*>& getExtraViewers() const { return m_extraViewers; }
    const std::vector<std::shared_ptr<IOSGModel>>& getExtraModels() const { return m_extraModels; }
    ConsoleWidget* getConsole() const { return m_console; }
    QAction* getLoadInNewViewportAction() const { return m_loadInNewViewportAction; }

public slots:
    void load();
    void addFilesToSceneSlot();
    void save();
    void loadLayout();
    void saveLayout();
    void loadLayoutFromFile();
    void saveLayoutAsFile();
    void fullScreen(bool on);
    void renderWindowFullScreen(bool on);
    void sideBySideStereoLR(bool on);
    void hmdEnable(bool on);
    void hmdSettings(bool on);
    void clearUndoStackSlot();
    // Opens a scene file in a further viewer, with a model of its own, beside the others.
    void loadInNewViewport();

private slots:
    // Loads the local files a drop names into the default model. Once a scene is loaded the user is
    // asked whether the first file replaces it; cancelling that question loads nothing.
    void onDropEvent(const QDropEvent* dropEvent);

private:
    void fillMainToolBar();
    void setUpCentralWidget();
    void applyProgramOptions();

    IOSGViewer* m_defaultViewer = nullptr;
    std::shared_ptr<IOSGModel> m_defaultModel;
    QString m_layoutFile;
    QString m_geometryFile;
    bool m_sceneLoaded = false;
    DropEventHelper* m_dropHelper = nullptr;
    QString m_lastLayoutFolder;
    QAction* m_loadInNewViewportAction = nullptr;
    std::vector<IOSGViewer*> m_extraViewers;
    std::vector<std::shared_ptr<IOSGModel>> m_extraModels;
    ConsoleWidget* m_console = nullptr;
};
