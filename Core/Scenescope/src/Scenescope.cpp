/*
 * Ties the plug-in, the host's widget list and the viewer window into one object. The settings
 * file is located through the kernel and read while the window base is being constructed; the
 * constructor body then offers the finished window and, if there is a render view with a settings
 * panel, that panel.
 */
#include "Scenescope.h"

#include "IKernel.h"
#include "PluginRegistration.h"
#include "ViewerSettingsFile.h"

namespace {

ConfigFileLocation locateSettings(IKernel* kernel)
{
    return kernel ? kernel->findConfigFile("Scenescope", "settings.txt") : ConfigFileLocation();
}

std::string instanceName(const PluginRegistration* registration, const PluginInstanceInfo* info)
{
    // A name given to the instance wins. Otherwise a registration named "Viewer" yields
    // "Viewer_Default".
    if (info && !info->getName().empty())
        return info->getName();
    return registration ? registration->name + "_Default" : std::string("Scenescope");
}

} // namespace

Scenescope::Scenescope(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : QtInteraction()
    , Plugin(registration, kernel, info)
    // The settings are read once the plug-in part has installed the host's logger, so an unknown
    // stereo keyword reaches the host's log.
    , OSGViewerWindow(kernel, nullptr, instanceName(registration, info),
                      readViewerSettings([kernel] { return locateSettings(kernel); }))
{
    addWidget(this, 1);
    if (IOSGRenderWindow* view = getRenderWindow())
        if (QWidget* panel = view->getSettingsPanel())
            addWidget(panel, 0);
}

Scenescope::~Scenescope() = default;

ConfigFileLocation Scenescope::settingsFile() const
{
    // Qualified because Plugin and OSGViewerWindow both have an m_kernel.
    return locateSettings(Plugin::m_kernel);
}

ClusterSettings Scenescope::readClusterSettings() const
{
    // The leading :: reaches the free function, which the member of the same name hides.
    return ::readClusterSettings(settingsFile());
}

int Scenescope::readStereoMode() const
{
    return ::readStereoMode(settingsFile());
}

bool Scenescope::readIndirectRendering() const
{
    return ::readIndirectRendering(settingsFile());
}
