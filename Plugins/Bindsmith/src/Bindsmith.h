#pragma once
// The input-configuration plug-in: contributes one page to the main window on which every input
// mapper of the kernel's registry is configured (HI::ConfigWidget).

#include "Plugin.h"
#include "QtInteractionPluginAPI.h"

namespace HI {

class ConfigWidget;

class Bindsmith : public QtInteraction, public Plugin
{
public:
    // The plug-in's class identifier, f48eee99-669b-4cb8-ba41-19176941c275.
    static const boost::uuids::uuid& classId();

    Bindsmith(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    // Deletes the page.
    ~Bindsmith() override;

    ConfigWidget* getConfigWidget() const { return m_configWidget; }

private:
    ConfigWidget* m_configWidget;
};

} // namespace HI
