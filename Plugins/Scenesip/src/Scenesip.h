#pragma once
// The scene-file reader plug-in: reads every format the scene-file handler reads.

#include "IFileIO.h"
#include "Plugin.h"

class Scenesip : public Plugin, public IReader<OSG::NodeRecPtr>
{
public:
    Scenesip(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Scenesip() override;

    // "<suffix> (*.<suffix>)" per readable suffix, joined by ";;".
    std::string getFilter() override;
    // The root of the file with its node names, null when the handler cannot read it (the handler
    // logs why).
    OSG::NodeRecPtr read(const std::string& path) override;
};
