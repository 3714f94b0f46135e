#pragma once
// The viewer plug-in class: at once a plug-in, a contributor of widgets to the host's main window
// (the viewer window, and the render view's settings panel) and the viewer window itself. It reads
// the viewer settings file when it is constructed and builds its window with what it read.

#include "ConfigFileLocation.h"
#include "OSGViewerWindow.h"
#include "Plugin.h"
#include "QtInteractionPluginAPI.h"

class Scenescope : public QtInteraction, public Plugin, public OSGViewerWindow
{
public:
    Scenescope(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    ~Scenescope() override;

    // The settings of "settings.txt" in the plug-in's configuration folder ("Scenescope").
    ClusterSettings readClusterSettings() const;
    int readStereoMode() const;
    bool readIndirectRendering() const;

private:
    ConfigFileLocation settingsFile() const;
};
