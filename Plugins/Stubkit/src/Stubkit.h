#pragma once
// The plug-in skeleton: the smallest complete plug-in. It registers, loads and is instantiated
// like any other and contributes nothing. Start a new plug-in from a copy of this folder.

#include "Plugin.h"
#include "QtInteractionPluginAPI.h"

class Stubkit : public QtInteraction, public Plugin
{
public:
    Stubkit(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Stubkit() override;
};
