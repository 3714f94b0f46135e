/*
 * Builds the services that plug-ins draw on, then the factory that loads the plug-ins, and takes
 * everything down in the opposite order. The services know each other by raw pointer, so that
 * order is what keeps those pointers valid. The lookups for plug-in subfolders and configuration
 * files work purely from the folders handed to the constructor.
 */
#include "KernelAPI.h"

#include "EventSystem.h"
#include "HIManager.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "PluginFactory.h"
#include "PluginRegistry.h"
#include "RenderManager.h"

#include <filesystem>
#include <system_error>

KernelAPI::KernelAPI(const std::string& applicationDirectory, const std::string& applicationDataDirectory,
                     const std::string& pluginDirectory, bool createInstances,
                     const std::vector<std::string>& alternativePluginPaths,
                     const std::vector<std::string>& configurationFolders)
    : m_applicationDirectory(applicationDirectory)
    , m_applicationDataDirectory(applicationDataDirectory)
    , m_pluginDirectory(pluginDirectory)
    , m_alternativePluginPaths(alternativePluginPaths)
    , m_configurationFolders(configurationFolders)
{
    // The factory receives this kernel while it is still being built, so whatever it may ask for
    // has to exist before it; a new service belongs above the factory.
    m_modelRegistry = std::make_unique<ModelRegistry>();
    m_eventSystem = std::make_unique<EventSystem>();
    // Holds the event system's raw pointer, so it is created after the event system and destroyed
    // before it.
    m_inputMapperRegistry = std::make_unique<HIManager>(m_eventSystem.get());
    m_renderManager = std::make_unique<RenderManager>();
    m_pluginRegistry = std::make_unique<PluginRegistry>();
    // Loads every plug-in library: their classes are registered before any option is parsed.
    m_pluginFactory = std::make_unique<PluginFactory>(this);

    // Only a warning: the getter still returns the directory, but getPluginSubdirectory() no
    // longer uses it.
    if (!m_pluginDirectory.empty() && !m_alternativePluginPaths.empty())
        VLOG_WARN << "If you use alternative plugin paths the value of pluginDir will be ignored!";
    if (createInstances)
        m_pluginFactory->createOneInstanceOfAll();
}

KernelAPI::~KernelAPI()
{
    // From here on plug-in destructors find no options, and the config file must already have been
    // written.
    m_variablesMap.clear();
    // Plug-in instances go while every service is still there (they deregister handlers and
    // mappers in their destructors).
    m_pluginFactory.reset();
    m_pluginRegistry.reset(); // the records stay with their libraries
    m_renderManager.reset();
    m_inputMapperRegistry.reset();
    m_eventSystem.reset();
    m_modelRegistry.reset();
}

// Only alternative paths are checked for existence: the first one holding the subfolder wins, and
// if none does, the error is logged and the result is empty.
std::string KernelAPI::getPluginSubdirectory(std::string name) const
{
    std::string result;
    if (m_alternativePluginPaths.empty()) {
        result = m_pluginDirectory + "/" + name + "/";
    } else {
        // With an error code, a path that cannot be examined counts as no match instead of
        // throwing.
        std::error_code ec;
        for (const std::string& path : m_alternativePluginPaths) {
            const std::string candidate = path + "/" + name + "/";
            if (std::filesystem::is_directory(candidate, ec)) {
                result = candidate;
                break;
            }
        }
    }
    if (result.empty())
        VLOG_ERROR << "Plugin subdirectory not found!";
    return result;
}

ConfigFileLocation KernelAPI::findConfigFile(const std::string& pluginName, const std::string& fileName) const
{
    std::error_code ec;
    for (const std::string& folder : m_configurationFolders) {
        if (!std::filesystem::exists(folder, ec))
            continue;
        // Either subfolder is enough, and the file itself is not looked for. If "/cfg" holds only
        // "user/Foo/", the result for "Foo" still names both "/cfg/default/" and "/cfg/user/".
        if (std::filesystem::is_directory(folder + "/user/" + pluginName + "/", ec)
            || std::filesystem::is_directory(folder + "/default/" + pluginName + "/", ec))
            return ConfigFileLocation(folder + "/default/", folder + "/user/", fileName, pluginName);
    }
    // Used without any check when no configuration folder fits: defaults come from beside the
    // program folder, user files from the data folder.
    return ConfigFileLocation(m_applicationDirectory + "/../config/default", m_applicationDataDirectory + "/user",
                              fileName, pluginName);
}
