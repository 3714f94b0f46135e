#pragma once
// The kernel as every plug-in sees it: the one object through which plug-ins reach the host's
// folders and services. The host implements it (KernelAPI); the order of the operations is
// fixed, since plug-ins call them through the host's table.

#include "ConfigFileLocation.h"
#include "Logger.h"

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

class PluginFactory;
class PluginRegistry;
class EventSystem;
class HIManager;
class ModelRegistry;
class RenderManager;

class IKernel
{
public:
    virtual const std::string& getApplicationDirectory() const = 0;
    virtual const std::string& getApplicationDataDirectory() const = 0;
    virtual const std::string& getPluginDirectory() const = 0;
    virtual const std::vector<std::string>& getAlternativePluginPaths() const = 0;
    // The folder of a plug-in's own files; empty (and logged) when no alternative path has it.
    virtual std::string getPluginSubdirectory(std::string name) const = 0;
    virtual const PluginFactory* getPluginFactory() const = 0;
    virtual PluginFactory* getPluginFactory() = 0;
    virtual const PluginRegistry* getPluginRegistry() const = 0;
    virtual PluginRegistry* getPluginRegistry() = 0;
    // The logger of the module that implements the kernel: called through the host's kernel it
    // always gives the host's logger.
    virtual Logger::Kit::MultiplexLogger* getLogger() { return Logger::PrivateUtil::getLogger(nullptr); }
    virtual EventSystem* getEventSystem() = 0;
    virtual HIManager* getInputMapperRegistry() = 0;
    virtual ConfigFileLocation findConfigFile(const std::string& pluginName, const std::string& fileName) const = 0;
    virtual ModelRegistry* getModelRegistry() = 0;
    virtual RenderManager* getRenderManager() = 0;
    virtual const boost::program_options::variables_map& getVariablesMap() const = 0;
    virtual boost::program_options::variables_map& getVariablesMap() = 0;
    virtual ~IKernel() = default;
};
