/*
 * Implements the two viewer interfaces with bodies that do nothing or return a fixed value. The
 * two classes do not refer to each other: the viewer hands out no render window, so a test that
 * needs both joins them in its own override. The viewer remembers just its model and its
 * navigation flag; the render window stores nothing it is given, so its getters answer the same
 * before and after any setter.
 */
#pragma once
// Stand-ins for tests: a viewer and a render window that answer every operation with a neutral
// value, for test plug-ins and tests that override the few operations they need.

#include "IOSGRenderWindow.h"
#include "IOSGViewer.h"

namespace ViewerStubs {

// A test that sets a model, camera or navigator here and expects it back must override both the
// setter and the getter, because the getters give null regardless.
class RenderWindow : public IOSGRenderWindow
{
public:
    // False leaves the event unconsumed, so this window does not claim it.
    bool handleEvent(Event&) override { return false; }
    OSG::Navigator* getNavigator() override { return nullptr; }
    void setNavigator(OSG::Navigator*) override {}
    OSG::Viewport* getViewport() override { return nullptr; }
    // Returns the caller's own line untouched, so the result is as meaningful as what was passed
    // in and lives as long as that object.
    OSG::Line& calcViewRay(OSG::Line& line, int, int) override { return line; }
    // The four references keep the values the caller put in them.
    void mapToGlobal(int&, int&, int&, int&) override {}
    void setBackgroundColor(const OSG::Color3f&) override {}
    void setBackground(OSG::BackgroundRecPtr) override {}
    bool refreshNode(OSG::NodeRecPtr) override { return false; }
    bool requestRedraw() override { return false; }
    bool showNode(OSG::NodeRecPtr) override { return false; }
    bool hideNode(OSG::NodeRecPtr) override { return false; }
    bool showWireframe() override { return false; }
    bool hideWireframe() override { return false; }
    bool showStatistics() override { return false; }
    bool hideStatistics() override { return false; }
    void setRedrawTimerActive(bool) override {}
    OSG::Matrix getTrackingMatrix() override { return {}; }
    void trackingHook1() override {}
    void trackingHook2() override {}
    // The callback is dropped and never run; code that waits for it needs an override that stores
    // or calls it.
    void setRenderCallback(Callback) override {}
    void setStereoMode(int) override {}
    void setUserMatrix(const OSG::Matrix&) override {}
    void setModel(std::shared_ptr<IOSGModel>) override {}
    std::shared_ptr<IOSGModel> getModel() override { return nullptr; }
    void refreshFromModel() override {}
    void updateStereoSettings() override {}
    void setPreRenderCallback(Callback) override {}
    void setPostRenderCallback(Callback) override {}
    PipelineList* getRenderPipelines() override { return nullptr; }
    QWidget* getSettingsPanel() override { return nullptr; }
    // The raw pointer is neither kept nor deleted, so ownership stays as it was before the call.
    void installRenderPipeline(IRenderPipeline*, bool) override {}
    void addRenderPipeline(IRenderPipeline*) override {}
    void selectRenderPipeline(std::string) override {}
    void setCamera(OSG::CameraRecPtr) override {}
    OSG::CameraRecPtr getCamera() override { return nullptr; }
    // Returns a reference, which is why the name is a member and not a temporary.
    const std::string& getName() override { return m_name; }
    bool isHeadlightOn() override { return false; }
    void setHeadlightCheckBox(bool) override {}
    OSG::NodeRecPtr getRenderRoot() override { return nullptr; }
    OSG::NodeRecPtr getStageNode() override { return nullptr; }
    void setCameraFOV(double) override {}
    void setCameraNear(double) override {}
    void setCameraFar(double) override {}
    void setCameraHorizontalSize(double) override {}
    void setCameraVerticalSize(double) override {}
    void setCameraType(std::string) override {}
    void setRenderTarget(OSG::FrameBufferObject*) override {}
    OSG::WindowRecPtr getWindow() override { return nullptr; }

private:
    std::string m_name = "stub";
};

// Unlike the render window, this class gives back the model and navigation flag it was set to.
class Viewer : public IOSGViewer
{
public:
    QWidget* getWidget() override { return nullptr; }
    QWidget* getRenderView() override { return nullptr; }
    void show() override {}
    void hide() override {}
    void setBackgroundColor(const OSG::Color3f&) override {}
    void setBackground(OSG::BackgroundRecPtr) override {}
    void setFullScreen(bool, const std::vector<int>&) override {}
    bool updateScene() override { return true; }
    void repaint() override {}
    // Shares ownership of the model until another one is set or the viewer is destroyed.
    void setModel(std::shared_ptr<IOSGModel> model) override { m_model = std::move(model); }
    std::shared_ptr<IOSGModel> getModel() override { return m_model; }
    OSG::Viewport* getViewport() override { return nullptr; }
    void resetView() override {}
    void resetView(OSG::Vec3f, OSG::Vec3f) override {}
    void resetViewUsingCurrentOrientation() override {}
    void setDefaultView(const OSG::Vec3f&) override {}
    // Stays at the negative z direction even after setDefaultView, which ignores its argument.
    OSG::Vec3f getDefaultView() override { return OSG::Vec3f(0.f, 0.f, -1.f); }
    void setAxes(int, int) override {}
    // Both axis answers are constants that setAxes does not change.
    int getUpAxis() override { return 2; }
    int getForwardAxis() override { return -3; }
    void setNavigator(OSG::Navigator*) override {}
    OSG::Navigator* getNavigator() override { return nullptr; }
    OSG::Line& calcViewRay(OSG::Line& line, int, int) override { return line; }
    // Callers have to cope with null here unless a derived class supplies a window.
    IOSGRenderWindow* getRenderWindow() override { return nullptr; }
    void setRenderWindow(IOSGRenderWindow*) override {}
    void setNavigationDisabled(bool disabled) override { m_navigationDisabled = disabled; }
    bool isNavigationDisabled() override { return m_navigationDisabled; }
    void showCoordinateSystem(bool) override {}
    void addRenderPipeline(IRenderPipeline*) override {}
    QWidget* getTreeView() override { return nullptr; }
    void setStereoMode(int) override {}
    void renderViewHook() override {}

protected:
    // Protected, so a derived stub can read or preset the state without going through the setters.
    std::shared_ptr<IOSGModel> m_model;
    bool m_navigationDisabled = false;
};

} // namespace ViewerStubs
