#pragma once
// The static record of one plug-in class in its library. Constructing it appends it to the
// library's registry, which the host merges after loading the library. A plug-in library makes
// its records with the factory template of PluginCreate.h, one statement per class.

#include <boost/program_options/options_description.hpp>
#include <boost/uuid/uuid.hpp>

#include <string>

class IKernel;
class IPlugin;
class PluginInstanceInfo;

using PluginFactoryFunction = IPlugin* (*)(IKernel* kernel, PluginInstanceInfo* info);

class PluginRegistration
{
public:
    PluginRegistration(const std::string& name, const boost::uuids::uuid* classId, PluginFactoryFunction factory,
                       const std::string& description, const std::string& author, int version, bool autoCreate,
                       int instantiationHint, boost::program_options::options_description* optionGroup);
    PluginRegistration(const PluginRegistration&) = delete;
    PluginRegistration& operator=(const PluginRegistration&) = delete;

    std::string name;
    const boost::uuids::uuid* classId;
    PluginFactoryFunction factory;
    std::string description;
    std::string author;
    int version;
    // Filled by the host when it merges the library.
    void* moduleHandle = nullptr;
    std::string filePath;
    std::string folder;
    bool autoCreate;
    int instantiationHint;
    boost::program_options::options_description* optionGroup;
};
