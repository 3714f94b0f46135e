#pragma once
// The name of one plug-in instance, handed to the class's factory; every plug-in keeps a copy.

#include <string>

class PluginInstanceInfo
{
public:
    PluginInstanceInfo() = default;
    explicit PluginInstanceInfo(std::string name)
        : m_name(std::move(name))
    {}
    virtual ~PluginInstanceInfo() = default;
    PluginInstanceInfo(const PluginInstanceInfo&) = default;
    PluginInstanceInfo& operator=(const PluginInstanceInfo&) = default;

    virtual const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};
