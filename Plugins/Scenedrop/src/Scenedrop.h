#pragma once
// The scene-file writer plug-in: writes a node in every format the scene-file handler writes.

#include "IFileIO.h"
#include "Plugin.h"

class Scenedrop : public Plugin, public IWriter<OSG::NodeRecPtr>
{
public:
    Scenedrop(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Scenedrop() override;

    // "<suffix> (*.<suffix>)" per writable suffix, joined by ";;".
    std::string getFilter() override;
    // Logs "Model saved sucessfully" (INFO) or "Saving of Model failed." (ERROR).
    bool write(const OSG::NodeRecPtr& node, const std::string& path) override;
};
