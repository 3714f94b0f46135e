#pragma once
// The viewer as the main windows and other plug-ins drive it: its window and render-view widgets,
// its scene model, the view's orientation and resets, full screen, stereo and render pipelines.
// The viewer plug-in implements it; the host finds it on a plug-in instance by dynamic_cast from
// IPlugin, so its type identity is shared across libraries (VYR_INTERFACE). Most operations are
// carried out by the viewer's render window; a viewer without one answers them with neutral values.

#include "VyrExport.h"

#include "OSGBackground.h"
#include "OSGColor.h"
#include "OSGLine.h"
#include "OSGVector.h"

#include <memory>
#include <vector>

class QWidget;
class IOSGModel;
class IOSGRenderWindow;
class IRenderPipeline;

namespace OSG {
class Navigator;
class Viewport;
} // namespace OSG

class VYR_INTERFACE IOSGViewer
{
public:
    virtual ~IOSGViewer() = default;

    // The viewer window itself; the main window puts it into its central widget and takes its
    // window title as the viewer's name.
    virtual QWidget* getWidget() = 0;
    // The render-view widget (the OpenGL view) that input is bound to; null when there is none.
    virtual QWidget* getRenderView() = 0;
    // Show or hide the viewer's tool bar.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setBackgroundColor(const OSG::Color3f& color) = 0;
    virtual void setBackground(OSG::BackgroundRecPtr background) = 0;
    // On: the render view becomes a frameless top-level window over the listed screens (the primary
    // screen for an empty list; indexes beyond the screens are skipped). Off: it goes back into the
    // viewer window. Nothing happens when the viewer is in the requested state already.
    virtual void setFullScreen(bool on, const std::vector<int>& screens) = 0;
    // Asks the render view for a repaint; true.
    virtual bool updateScene() = 0;
    // Paints the render view at once.
    virtual void repaint() = 0;
    // Keeps the model and hands it to the render view and the scene tree.
    virtual void setModel(std::shared_ptr<IOSGModel> model) = 0;
    // The stored model, empty when none was set.
    virtual std::shared_ptr<IOSGModel> getModel() = 0;
    virtual OSG::Viewport* getViewport() = 0;
    // Resets to the default view; the main window calls it after every scene load.
    virtual void resetView() = 0;
    // Stores the direction pair and has the navigation plug-in turn the view (once the window is
    // visible); without a navigation plug-in only the pair is stored.
    virtual void resetView(OSG::Vec3f viewDirection, OSG::Vec3f upDirection) = 0;
    virtual void resetViewUsingCurrentOrientation() = 0;
    virtual void setDefaultView(const OSG::Vec3f& direction) = 0;
    virtual OSG::Vec3f getDefaultView() = 0;
    // Axis codes 1, 2, 3 (X, Y, Z) and their negations; a parallel pair is refused.
    virtual void setAxes(int upAxis, int forwardAxis) = 0;
    virtual int getUpAxis() = 0;
    virtual int getForwardAxis() = 0;
    virtual void setNavigator(OSG::Navigator* navigator) = 0;
    virtual OSG::Navigator* getNavigator() = 0;
    // The view ray through window pixel (x, y), counted from the top-left corner.
    virtual OSG::Line& calcViewRay(OSG::Line& line, int x, int y) = 0;
    virtual IOSGRenderWindow* getRenderWindow() = 0;
    virtual void setRenderWindow(IOSGRenderWindow* renderWindow) = 0;
    virtual void setNavigationDisabled(bool disabled) = 0;
    // No navigator is attached to a viewer that answers true.
    virtual bool isNavigationDisabled() = 0;
    virtual void showCoordinateSystem(bool visible) = 0;
    // Takes ownership of the pipeline and renders it besides the ones there are.
    virtual void addRenderPipeline(IRenderPipeline* pipeline) = 0;
    // The scene tree view; null when the viewer has none.
    virtual QWidget* getTreeView() = 0;
    // 0 switches stereo off, 1 and 2 are side-by-side stereo (left or right eye first), 3 quad
    // buffer, 4 quad buffer with a projection surface.
    virtual void setStereoMode(int mode) = 0;
    // A point where a derived viewer may add work; the viewer plug-in does nothing there.
    virtual void renderViewHook() = 0;
};
