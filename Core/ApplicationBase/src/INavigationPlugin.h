#pragma once
// The interface of an outside navigation plug-in, as the main window calls it: attach a navigator to
// a viewer's render view and detach it again. The main window finds it among the plug-in instances
// by its class identifier and a dynamic_cast from IPlugin; no plug-in of this system implements it.

#include "VyrExport.h"

#include <string>

class QWidget;
class IOSGViewer;

namespace Navigation {

class VYR_INTERFACE INavigationPlugin
{
public:
    virtual ~INavigationPlugin() = default;
    // `viewerName` is the window title of the viewer's widget (or the new viewer's instance name).
    virtual void attachNavigator(const std::string& viewerName, QWidget* renderView, IOSGViewer* viewer) = 0;
    virtual void detachNavigator(QWidget* renderView) = 0;
};

} // namespace Navigation
