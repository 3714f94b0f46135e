#pragma once
// The orientation gizmo's place in a render view: its own viewport, kept the window's last port,
// placed in a corner by fractions of the window and drawn once per frame after the scene's ports.
// The gizmo's axes and labelled faces are drawn into that viewport by the overlay's scene; this
// class holds the viewport, its placement and render target.

#include "OSGFrameBufferObject.h"
#include "OSGNode.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

class IKernel;
class IOSGViewer;
class QWidget;

namespace OSG {
class Camera;
class RenderAction;
} // namespace OSG

class CoordinateSystemOverlay
{
public:
    CoordinateSystemOverlay(IKernel* kernel, QWidget* widget, IOSGViewer* viewer);
    ~CoordinateSystemOverlay();
    CoordinateSystemOverlay(const CoordinateSystemOverlay&) = delete;
    CoordinateSystemOverlay& operator=(const CoordinateSystemOverlay&) = delete;

    // Appends the overlay's viewport, which the frame expects to be the window's last port.
    void addToWindow(OSG::Window* window);
    OSG::Viewport* getViewport() const { return m_viewport; }

    // Places the viewport at (x, y, width, height) in fractions of the window; with keepSquare the
    // square of the smaller pixel side is taken, anchored at the rectangle's corner nearest to the
    // window's edge. False (nothing changes) for a rectangle outside 0..1 or without area.
    bool setSize(float x, float y, float width, float height, int windowWidth, int windowHeight, bool keepSquare);
    void getSize(float& x, float& y, float& width, float& height) const;

    // Draws the gizmo's scene, turned with the camera, into its viewport.
    void render(OSG::RenderAction* action, OSG::Camera* camera);
    void setRenderTarget(OSG::FrameBufferObject* target) { m_renderTarget = target; }
    OSG::FrameBufferObject* getRenderTarget() const { return m_renderTarget; }

private:
    OSG::ViewportRecPtr m_viewport;
    OSG::FrameBufferObjectRecPtr m_renderTarget;
    float m_x = 0.75f;
    float m_y = 0.75f;
    float m_width = 0.25f;
    float m_height = 0.25f;
};
