#pragma once
// The minimal viewer program's main window, the starting point for new viewer programs. Constructing
// it brings the system up (see QtApplication); it then builds its form with the log console, makes
// the default viewer plug-in its central widget with the default scene model, takes in every
// plug-in's contributions, restores its layout and applies the options "fullscreen" and "loadFile".
// Its slots load and save scenes, save and restore window layouts, switch full screen and take
// dropped files.

#include "QtApplication.h"
#include "ui_Blankframe.h"

#include <QString>

#include <memory>
#include <string>

class ConsoleWidget;
class DropEventHelper;
class IOSGModel;
class IOSGViewer;
class QDropEvent;

class Blankframe : public QtApplication, public Ui_BlankframeClass
{
    Q_OBJECT

public:
    Blankframe(int argc, char** argv, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Gives the viewer's widget back to its plug-in and releases the model before the base takes
    // the system down.
    ~Blankframe() override;

    // Loads a scene file into the default model through an undoable load command (resetScene
    // replaces the scene), then resets the viewer's view. Marks the scene as loaded either way.
    void loadFile(const std::string& path, bool resetScene);

    IOSGViewer* getViewer() const { return m_viewer; }
    std::shared_ptr<IOSGModel> getModel() const { return m_model; }
    bool isSceneLoaded() const { return m_sceneLoaded; }
    ConsoleWidget* getConsole() const { return m_console; }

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
    // Loads the local files a drop names: the first replaces the scene, the others are added.
    void onDropEvent(const QDropEvent* dropEvent);

private:
    void setUpCentralWidget();
    void applyProgramOptions();

    IOSGViewer* m_viewer = nullptr;
    std::shared_ptr<IOSGModel> m_model;
    QString m_layoutFile;
    QString m_geometryFile;
    bool m_sceneLoaded = false;
    DropEventHelper* m_dropEventHelper = nullptr;
    QString m_layoutFolder;
    ConsoleWidget* m_console = nullptr;
};
