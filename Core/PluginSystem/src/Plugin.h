#pragma once
// Base of every plug-in class: keeps the kernel, the registration and the instance name, and
// makes the host's logger this library's logger with the plug-in's module tag.

#include "IPlugin.h"
#include "PluginInstanceInfo.h"

#include <string>

class IKernel;

class Plugin : public IPlugin
{
public:
    Plugin(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Plugin() override;

    const PluginRegistration* getRegistration() const override { return m_registration; }
    const PluginInstanceInfo* getInstanceInfo() const override { return &m_instanceInfo; }
    // No interface is offered by identifier; the host uses dynamic_cast.
    void* queryInterface(const boost::uuids::uuid& interfaceId) override;
    void destroy() override;

    IKernel* getKernel() const { return m_kernel; }
    // "[" + registration name + "]"
    const std::string& getModuleTag() const { return m_moduleTag; }

protected:
    IKernel* m_kernel;
    const PluginRegistration* m_registration;
    PluginInstanceInfo m_instanceInfo;
    std::string m_moduleTag;
};
