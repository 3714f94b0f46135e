#pragma once
// The orientation gizmo a render view draws into a corner of its window: the coordinate axes and six
// labelled faces ("Front", "Back", "Left", "Right", "Bottom", "Top") seen with the main camera's
// orientation. Hovering over a face highlights it; clicking it turns the main view to look at the
// model from that side. The eight gestures are actions of the input mapping, bound in the
// overlay's "binding.xml". The gizmo has its own viewport, the window's last port.

#include "ActionHandler.h"

#include "OSGFrameBufferObject.h"
#include "OSGNode.h"
#include "OSGOrthographicCamera.h"
#include "OSGSimpleStage.h"
#include "OSGSwitch.h"
#include "OSGTransform.h"
#include "OSGVector.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

#include <array>
#include <string>

class HIManager;
class IKernel;
class IOSGViewer;
class QWidget;

namespace OSG {
class Camera;
class RenderAction;
} // namespace OSG

class CoordinateSystemOverlay : public HI::ActionHandler
{
public:
    // Ids of the overlay's actions; 2 to 7 are also the codes of the six standard views.
    enum Action
    {
        Click = 0,
        Hover = 1,
        FrontView = 2,
        BackView = 3,
        LeftView = 4,
        RightView = 5,
        BottomView = 6,
        TopView = 7,
    };

    // Builds the gizmo's scene with the labels of the viewer's current axes and, when the kernel has
    // an input-mapper registry, an input mapper watching `widget`'s events.
    CoordinateSystemOverlay(IKernel* kernel, QWidget* widget, IOSGViewer* viewer);
    // Removes the overlay's input mapper from the registry, so nothing reaches a destroyed overlay.
    ~CoordinateSystemOverlay() override;
    CoordinateSystemOverlay(const CoordinateSystemOverlay&) = delete;
    CoordinateSystemOverlay& operator=(const CoordinateSystemOverlay&) = delete;

    // Appends the overlay's viewport, which the frame expects to be the window's last port.
    void addToWindow(OSG::Window* window);
    OSG::Viewport* getViewport() const { return m_viewport; }
    OSG::Node* getRootNode() const { return m_rootNode; }
    // The face switch of signed axis index k = 2 x axis + side (side 1: the negative direction).
    OSG::Switch* getFace(int k) const;

    // Places the gizmo at (x, y, width, height) in fractions of the window (left, bottom, size);
    // with keepSquare it is the square of width x min(windowWidth, windowHeight) pixels, flush with
    // the right or top edge when it does not start at the left or bottom one. A rectangle without
    // area is refused (false, logged); a placement below 2 pixels keeps the previous pixel size.
    bool setSize(float x, float y, float width, float height, int windowWidth, int windowHeight, bool keepSquare);
    void getSize(float& x, float& y, float& width, float& height) const;

    // Turns the gizmo like `camera` and draws it into its viewport.
    void render(OSG::RenderAction* action, OSG::Camera* camera);
    void setRenderTarget(OSG::FrameBufferObject* target);
    OSG::FrameBufferObject* getRenderTarget() const;

    // Click and hover pick a face at window pixel (x, y) (top-left origin) and highlight it; a
    // click then applies the face's view. The view actions turn the main view. True when a face
    // was hit.
    bool handleAction(int actionId, int x, int y, QEvent* event) override;

    // The code of the view that looks along signed axis a (1, 2, 3 for +X, +Y, +Z, negated for the
    // negative directions) with the given up and forward axes.
    static int viewActionForAxis(int a, int upAxis, int forwardAxis);
    // The signed axis of a x b; 0 for parallel axes.
    static int crossAxis(int a, int b);
    // The label of view code 2 to 7 ("Front" ...); empty for another code.
    static std::string viewLabel(int code);
    // The view direction and up direction (signed axes) of view code 2 to 7.
    static void viewAxes(int code, int upAxis, int forwardAxis, int& direction, int& up);
    static OSG::Vec3f axisVector(int signedAxis);

private:
    void buildScene();
    void createInputMapper(IKernel* kernel, QWidget* widget);
    int upAxis() const;
    int forwardAxis() const;

    IOSGViewer* m_viewer;
    HIManager* m_inputMappers = nullptr;
    OSG::SimpleStageRecPtr m_stage;
    OSG::NodeRecPtr m_rootNode;
    float m_x = 0.f;
    float m_y = 0.f;
    float m_width = 0.25f;
    float m_height = 0.25f;
    OSG::ViewportRecPtr m_viewport;
    OSG::TransformRecPtr m_beaconTransform;
    std::array<OSG::NodeRecPtr, 6> m_faceNodes;
    OSG::OrthographicCameraRecPtr m_camera;
};
