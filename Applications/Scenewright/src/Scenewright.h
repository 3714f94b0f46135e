#pragma once
// The viewer program's main window, for now a thin stand-in: it brings the system up (application
// object, kernel and plug-in libraries, default model, plug-in instances) and takes it down again.
// The main-window base and the program's own form (menus, docks, console, layouts) replace it.

#include "Application.h"

#include <QMainWindow>

#include <memory>

class VyrModel;

class Scenewright : public QMainWindow, public Application
{
    Q_OBJECT

public:
    Scenewright(int argc, char** argv, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Scenewright() override;

    // The window's own options, captioned "Allowed options": "fullscreen" and "loadFile".
    static boost::program_options::options_description programOptions();

private:
    // Where the scene-graph library joins start-up and shut-down (see the definitions).
    void startSceneGraph(int argc, char** argv);
    void stopSceneGraph();

    void createDefaultModelAndInstances();
    void applyWindowOptions();

    std::shared_ptr<VyrModel> m_defaultModel;
    std::string m_logFileName;
};
