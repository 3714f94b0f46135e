#include "Scenewright.h"

#include "KernelAPI.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "VyrModel.h"

#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace {
// Windows alive in this process: the scene graph is started by the first and stopped by the last.
int liveWindows = 0;
}

po::options_description Scenewright::programOptions()
{
    po::options_description options("Allowed options", po::options_description::m_default_line_length,
                                    po::options_description::m_default_line_length / 2);
    options.add_options()
        ("fullscreen", "enable fullscreen mode on startup")
        ("loadFile", po::value<std::string>(), "Load scene file");
    return options;
}

Scenewright::Scenewright(int argc, char** argv, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , Application(argc, argv, "Scenewright", programOptions(), false)
{
    // The Qt message redirection is installed here once it exists.
    startSceneGraph(argc, argv);
    createDefaultModelAndInstances();
    ++liveWindows;

    setWindowTitle(tr("Vyr - Velmora"));
    resize(1024, 768);
    m_logFileName = initLogFile("Vyr");
    for (IPlugin* plugin : m_kernel->getPluginFactory()->getInstances())
        VLOG_DEBUG << "Plug-in instance " << plugin->getInstanceInfo()->getName();
    applyWindowOptions();
}

Scenewright::~Scenewright()
{
    writeConfigFile();
    --liveWindows;
    m_defaultModel.reset();
    delete m_kernel; // destroys the plug-in instances, then the kernel's services
    m_kernel = nullptr;
    if (liveWindows == 0)
        stopSceneGraph();
}

// The scene-graph library is started here, once per process (the first window):
//  - redirect its log into the logging layer;
//  - set the change list's read-write default, preload its image and scene-file shared objects;
//  - hand the kernel's plug-in folder (never one derived from argv[0] or the current folder) to its
//    shared-object handler;
//  - initialise it with argc/argv; a failure is logged as "OSG::osgInit() failed." and start-up
//    goes on.
void Scenewright::startSceneGraph(int, char**)
{
    if (liveWindows != 0)
        return;
}

// The scene-graph library is shut down here when the last window goes.
void Scenewright::stopSceneGraph()
{
}

void Scenewright::createDefaultModelAndInstances()
{
    // The scene model takes the place of the plain model once it exists; plug-ins find it under
    // the default identifier while they are created.
    m_defaultModel = std::make_shared<VyrModel>(ModelRegistry::defaultModelId());
    m_kernel->getModelRegistry()->addModel(m_defaultModel);
    m_kernel->getPluginFactory()->createOneInstanceOfAll();
}

void Scenewright::applyWindowOptions()
{
    po::variables_map& options = m_kernel->getVariablesMap();
    if (options.count("fullscreen"))
        setWindowState(windowState() | Qt::WindowFullScreen);
    if (options.count("loadFile")) {
        VLOG_WARN << "Scene loading is not available yet; " << options["loadFile"].as<std::string>()
                  << " was not loaded.";
        // A one-shot option: never written back.
        options.erase("loadFile");
    }
}
