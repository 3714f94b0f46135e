#pragma once
// The render window as everything outside the render view drives it: the viewer window forwards
// most viewer operations to it, plug-ins that work on a viewer reach it through
// IOSGViewer::getRenderWindow. Its type identity is shared across libraries (VYR_INTERFACE).

#include "VyrExport.h"

#include "Event.h"

#include "OSGBackground.h"
#include "OSGCamera.h"
#include "OSGColor.h"
#include "OSGFrameBufferObject.h"
#include "OSGLine.h"
#include "OSGMatrix.h"
#include "OSGNode.h"
#include "OSGWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class IOSGModel;
class IRenderPipeline;

namespace OSG {
class Navigator;
class Viewport;
} // namespace OSG

class VYR_INTERFACE IOSGRenderWindow
{
public:
    using Callback = std::function<void()>;
    // The viewer's pipelines, owned by the viewer window; the view adds to and removes from it.
    using PipelineList = std::vector<IRenderPipeline*>;

    virtual ~IOSGRenderWindow() = default;

    // The view's own event handling; never consumes an event.
    virtual bool handleEvent(Event& event) = 0;
    virtual OSG::Navigator* getNavigator() = 0;
    // The replaced navigator is not deleted; the one held when the view goes is.
    virtual void setNavigator(OSG::Navigator* navigator) = 0;
    // The main viewport.
    virtual OSG::Viewport* getViewport() = 0;
    // The camera's ray through window pixel (x, y), counted from the top-left corner.
    virtual OSG::Line& calcViewRay(OSG::Line& line, int x, int y) = 0;
    virtual void mapToGlobal(int& x, int& y, int& width, int& height) = 0;
    // The background the view clears with from the next frame on.
    virtual void setBackgroundColor(const OSG::Color3f& color) = 0;
    virtual void setBackground(OSG::BackgroundRecPtr background) = 0;
    // False for a null node; otherwise asks for a repaint.
    virtual bool refreshNode(OSG::NodeRecPtr node) = 0;
    virtual bool requestRedraw() = 0;
    // All traversal bits on or off; a null node is left alone (both still answer true).
    virtual bool showNode(OSG::NodeRecPtr node) = 0;
    virtual bool hideNode(OSG::NodeRecPtr node) = 0;
    // Through the model's undoable wireframe command; false without a model.
    virtual bool showWireframe() = 0;
    virtual bool hideWireframe() = 0;
    virtual bool showStatistics() = 0;
    virtual bool hideStatistics() = 0;
    virtual void setRedrawTimerActive(bool active) = 0;
    virtual OSG::Matrix getTrackingMatrix() = 0;
    virtual void trackingHook1() = 0;
    virtual void trackingHook2() = 0;
    // Accepted and discarded.
    virtual void setRenderCallback(Callback callback) = 0;
    virtual void setStereoMode(int mode) = 0;
    virtual void setUserMatrix(const OSG::Matrix& matrix) = 0;
    virtual void setModel(std::shared_ptr<IOSGModel> model) = 0;
    virtual std::shared_ptr<IOSGModel> getModel() = 0;
    // Sends a model event of kind 0 for the model, so every view of it refreshes.
    virtual void refreshFromModel() = 0;
    virtual void updateStereoSettings() = 0;
    // Called first and last in every frame.
    virtual void setPreRenderCallback(Callback callback) = 0;
    virtual void setPostRenderCallback(Callback callback) = 0;
    virtual PipelineList* getRenderPipelines() = 0;
    // The render-settings panel; parentless, its owner places it.
    virtual QWidget* getSettingsPanel() = 0;
    virtual void installRenderPipeline(IRenderPipeline* pipeline, bool replaceAll) = 0;
    // Takes ownership; a taken name gets "_1", "_2", ... appended.
    virtual void addRenderPipeline(IRenderPipeline* pipeline) = 0;
    // Replaces every pipeline by a new one of the named render mode.
    virtual void selectRenderPipeline(std::string name) = 0;
    virtual void setCamera(OSG::CameraRecPtr camera) = 0;
    virtual OSG::CameraRecPtr getCamera() = 0;
    virtual const std::string& getName() = 0;
    virtual bool isHeadlightOn() = 0;
    virtual void setHeadlightCheckBox(bool on) = 0;
    // The root of the first pipeline, else the model's "SCENE" node.
    virtual OSG::NodeRecPtr getRenderRoot() = 0;
    // The root of the tools branch.
    virtual OSG::NodeRecPtr getStageNode() = 0;
    virtual void setCameraFOV(double degrees) = 0;
    virtual void setCameraNear(double nearPlane) = 0;
    virtual void setCameraFar(double farPlane) = 0;
    virtual void setCameraHorizontalSize(double size) = 0;
    virtual void setCameraVerticalSize(double size) = 0;
    // "perspective" or "orthographic".
    virtual void setCameraType(std::string type) = 0;
    // Null renders into the window.
    virtual void setRenderTarget(OSG::FrameBufferObject* target) = 0;
    virtual OSG::WindowRecPtr getWindow() = 0;
};
