/*
 * Gives host and plug-ins one object through which to reach the shared services. The getters hand
 * out raw pointers that stay owned here, so nobody may delete them or use them after the kernel is
 * gone. The folders are fixed at construction, while the options map starts empty and is filled
 * from outside. For plug-in instances to see their options, pass false for createInstances, fill
 * the map, then call createOneInstanceOfAll() on the factory, as Application does.
 */
#pragma once
// The host's kernel: creates and owns the model registry, event system, input-mapper registry,
// render manager, host plug-in registry and plug-in factory (which loads every plug-in library
// while the kernel is built), and holds the parsed options.

#include "IKernel.h"

#include <memory>
#include <string>
#include <vector>

class KernelAPI : public IKernel
{
public:
    // With createInstances true the plug-ins are created inside the constructor, while the options
    // map is still empty. Both lists are searched in the order given, and a non-empty
    // alternativePluginPaths takes the place of pluginDirectory in the subfolder lookup.
    KernelAPI(const std::string& applicationDirectory, const std::string& applicationDataDirectory,
              const std::string& pluginDirectory, bool createInstances,
              const std::vector<std::string>& alternativePluginPaths,
              const std::vector<std::string>& configurationFolders);
    // Destroys the plug-in instances first, then the services in reverse order of creation.
    ~KernelAPI() override;
    // The factory is given this object's address, so the kernel has to stay where it was built;
    // deleting the copy operations also rules out moving.
    KernelAPI(const KernelAPI&) = delete;
    KernelAPI& operator=(const KernelAPI&) = delete;

    const std::string& getApplicationDirectory() const override { return m_applicationDirectory; }
    const std::string& getApplicationDataDirectory() const override { return m_applicationDataDirectory; }
    const std::string& getPluginDirectory() const override { return m_pluginDirectory; }
    const std::vector<std::string>& getAlternativePluginPaths() const override { return m_alternativePluginPaths; }
    std::string getPluginSubdirectory(std::string name) const override;
    const PluginFactory* getPluginFactory() const override { return m_pluginFactory.get(); }
    // Still null while the factory's own constructor runs, because the member is set only
    // afterwards; the other services are already there by then.
    PluginFactory* getPluginFactory() override { return m_pluginFactory.get(); }
    const PluginRegistry* getPluginRegistry() const override { return m_pluginRegistry.get(); }
    PluginRegistry* getPluginRegistry() override { return m_pluginRegistry.get(); }
    EventSystem* getEventSystem() override { return m_eventSystem.get(); }
    HIManager* getInputMapperRegistry() override { return m_inputMapperRegistry.get(); }
    ConfigFileLocation findConfigFile(const std::string& pluginName, const std::string& fileName) const override;
    ModelRegistry* getModelRegistry() override { return m_modelRegistry.get(); }
    RenderManager* getRenderManager() override { return m_renderManager.get(); }
    const boost::program_options::variables_map& getVariablesMap() const override { return m_variablesMap; }
    // The writable map: options are stored straight into it, so later changes are visible to
    // everyone who reads it through the kernel.
    boost::program_options::variables_map& getVariablesMap() override { return m_variablesMap; }

private:
    std::string m_applicationDirectory;
    std::string m_applicationDataDirectory;
    std::string m_pluginDirectory;
    std::vector<std::string> m_alternativePluginPaths;
    std::vector<std::string> m_configurationFolders;
    // Declared in the order of creation. If the constructor throws, the destructor body does not
    // run, and the members are then destroyed in reverse declaration order, which is the same
    // order the destructor follows.
    std::unique_ptr<ModelRegistry> m_modelRegistry;
    std::unique_ptr<EventSystem> m_eventSystem;
    std::unique_ptr<HIManager> m_inputMapperRegistry;
    std::unique_ptr<RenderManager> m_renderManager;
    std::unique_ptr<PluginRegistry> m_pluginRegistry;
    std::unique_ptr<PluginFactory> m_pluginFactory;
    boost::program_options::variables_map m_variablesMap;
};
