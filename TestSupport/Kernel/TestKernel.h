/*
 * Answers the kernel interface from its own members, with null for the services it lacks. The
 * registry exists from construction, but the factory only after createFactory(), so
 * getPluginFactory() returns null until then. The factory receives a pointer to this object, which
 * must therefore stay in place and outlive it.
 */
#pragma once
// A kernel for the plug-in system's tests: folders, a host registry and a factory; the other
// services are absent.

#include "IKernel.h"
#include "PluginFactory.h"
#include "PluginRegistry.h"

#include <memory>

class TestKernel : public IKernel
{
public:
    explicit TestKernel(std::string pluginDirectory, std::vector<std::string> alternatives = {})
        : m_pluginDirectory(std::move(pluginDirectory))
        , m_alternatives(std::move(alternatives))
    {}
    // Ends the factory while the registry, the options and the paths still exist, as it may reach
    // them through its kernel pointer.
    ~TestKernel() override { m_factory.reset(); }

    // Loads the libraries (as the kernel does when it creates the factory).
    PluginFactory& createFactory()
    {
        // The pointer is set after the constructor returns, so getPluginFactory() does not yet
        // give the new factory while it is being built. A second call destroys the former factory,
        // leaving earlier references dangling, and keeps the same registry.
        m_factory = std::make_unique<PluginFactory>(this);
        return *m_factory;
    }

    const std::string& getApplicationDirectory() const override { return m_empty; }
    const std::string& getApplicationDataDirectory() const override { return m_empty; }
    const std::string& getPluginDirectory() const override { return m_pluginDirectory; }
    const std::vector<std::string>& getAlternativePluginPaths() const override { return m_alternatives; }
    std::string getPluginSubdirectory(std::string) const override { return {}; }
    const PluginFactory* getPluginFactory() const override { return m_factory.get(); }
    PluginFactory* getPluginFactory() override { return m_factory.get(); }
    const PluginRegistry* getPluginRegistry() const override { return &m_registry; }
    PluginRegistry* getPluginRegistry() override { return &m_registry; }
    EventSystem* getEventSystem() override { return nullptr; }
    HIManager* getInputMapperRegistry() override { return nullptr; }
    ConfigFileLocation findConfigFile(const std::string&, const std::string&) const override { return {}; }
    ModelRegistry* getModelRegistry() override { return nullptr; }
    RenderManager* getRenderManager() override { return nullptr; }
    const boost::program_options::variables_map& getVariablesMap() const override { return m_options; }
    boost::program_options::variables_map& getVariablesMap() override { return m_options; }

private:
    // Gives the getters that return a reference a string that lives as long as the kernel.
    std::string m_empty;
    std::string m_pluginDirectory;
    std::vector<std::string> m_alternatives;
    PluginRegistry m_registry;
    std::unique_ptr<PluginFactory> m_factory;
    boost::program_options::variables_map m_options;
};
