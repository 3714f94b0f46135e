#pragma once
// The viewer as the main windows and other plug-ins drive it: its window and render-view widgets,
// its scene model, fitting the view, full screen and stereo. The viewer plug-in implements it; the
// host finds it on a plug-in instance by dynamic_cast from IPlugin, so its type identity is shared
// across libraries (VYR_INTERFACE).

#include "VyrExport.h"

#include <memory>
#include <vector>

class QWidget;
class IOSGModel;
class IOSGRenderWindow;

class VYR_INTERFACE IOSGViewer
{
public:
    virtual ~IOSGViewer() = default;

    // The viewer window itself; the main window puts it into its central widget and takes its
    // window title as the viewer's name.
    virtual QWidget* getWidget() = 0;
    // The render-view widget (the OpenGL view) that input is bound to; null when there is none.
    virtual QWidget* getRenderView() = 0;
    // On: the render view becomes a frameless top-level window over the listed screens (the primary
    // screen for an empty list; indexes beyond the screens are skipped). Off: it goes back into the
    // viewer window. Nothing happens when the viewer is in the requested state already.
    virtual void setFullScreen(bool on, const std::vector<int>& screens) = 0;
    // Keeps the model and hands it to the render view and the scene tree; called once per viewer,
    // before anything is loaded into the model.
    virtual void setModel(std::shared_ptr<IOSGModel> model) = 0;
    // The stored model, empty when none was set.
    virtual std::shared_ptr<IOSGModel> getModel() = 0;
    // Fits the view to the whole scene; the main window calls it after every scene load.
    virtual void showAll() = 0;
    virtual void setNavigationDisabled(bool disabled) = 0;
    // No navigator is attached to a viewer that answers true.
    virtual bool isNavigationDisabled() = 0;
    // 0 switches stereo off, 1 is side-by-side stereo with the left eye first; setting the mode in
    // force does nothing.
    virtual void setStereoMode(unsigned mode) = 0;
    // The head-mounted-display hook: the checked states of the main window's "Enable" and
    // "Settings" actions.
    virtual void renderViewHook(bool enable, bool settings) = 0;
    // The render view with its camera; null when the viewer has none.
    virtual IOSGRenderWindow* getRenderWindow() = 0;
};
