#pragma once
// The navigation plug-in: gives every viewer it is attached to a trackball on the view's navigator
// (rotate, pan, zoom, driven by the input mapping "Navigation") and frames the model's scene when
// the viewer resets its view. Its input mappers stand behind every other mapper of the event system,
// so clicks, hovers and keys that other bindings use (selection, the orientation gizmo) reach those
// first: a click without a drag still selects.

#include "EventHandler.h"
#include "INavigationPlugin.h"
#include "Plugin.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <vector>

class ViewerNavigation;

class TrackballNavigation : public Plugin, public Navigation::INavigationPlugin, public EventHandler
{
public:
    // The navigation plug-in's class identifier, 7E90E8AB-38C0-4a7e-B762-F93000715199.
    static const boost::uuids::uuid& classId();

    TrackballNavigation(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    // Removes the input mappers of the viewers still attached; their cameras stay where they are.
    ~TrackballNavigation() override;

    // A render view is attached once; a viewer without render view or navigator gets nothing.
    void attachNavigator(const std::string& viewerName, QWidget* renderView, IOSGViewer* viewer) override;
    void detachNavigator(QWidget* renderView) override;
    // Frames the viewer's scene along the direction pair; a viewer that is not attached (its
    // navigation is disabled) keeps its camera.
    void resetView(IOSGViewer* viewer, OSG::Vec3f viewDirection, OSG::Vec3f upDirection) override;

    // Changes of the set of input mappers move this plug-in's mappers back behind the others.
    bool handleEvent(Event& event) override;

    // The navigation of the render view's viewer; null when it is not attached.
    ViewerNavigation* findNavigation(QWidget* renderView) const;

private:
    void keepMappersLast();
    // Forgets attachments whose render view is gone.
    void dropDeadViews();

    std::vector<std::unique_ptr<ViewerNavigation>> m_viewers;
};
