#pragma once
// The interface of an outside navigation plug-in, as the main window and the viewers call it: attach a
// navigator to a viewer's render view, detach it again, and turn a viewer's view to a direction pair. The main window finds it among the plug-in instances
// by its class identifier and a dynamic_cast from IPlugin; no plug-in of this system implements it.

#include "VyrExport.h"

#include "OSGVector.h"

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
    // Turns the viewer's view to look along viewDirection with upDirection up.
    virtual void resetView(IOSGViewer* viewer, OSG::Vec3f viewDirection, OSG::Vec3f upDirection) = 0;
};

} // namespace Navigation
