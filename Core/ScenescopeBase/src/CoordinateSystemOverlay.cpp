/*
 * Draws a small set of labelled axes over a viewer's picture and turns clicks on the labels into
 * standard views. The constructor builds the scene and then registers for input, which arrives in
 * handleAction. For each frame, render takes over the rotation of the main camera, so the gizmo
 * turns with the scene. A click leads from the picked node to a face index, a signed axis, a view
 * action and finally resetView on the viewer. Axes are coded 1 to 3 for X to Z, negative for the
 * opposite direction and 0 for none.
 */
#include "CoordinateSystemOverlay.h"

#include "HIManager.h"
#include "IKernel.h"
#include "IOSGViewer.h"
#include "Logger.h"
#include "OSGUHighlightNode.h"
#include "OSGUMarkerMakers.h"

#include "OSGDirectionalLight.h"
#include "OSGIntersectAction.h"
#include "OSGLine.h"
#include "OSGName.h"
#include "OSGPassiveBackground.h"
#include "OSGRenderAction.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr float OverlayPi = 3.1415927f;
constexpr float OverlayHalfPi = 1.5707964f;
// Y up and looking along negative Z, used when there is no viewer to ask.
constexpr int DefaultUpAxis = 2;
constexpr int DefaultForwardAxis = -3;

// The transit pointer hands the new node to the caller, who has to store it in a counting pointer
// to keep it.
OSG::NodeTransitPtr overlayNode(OSG::NodeCore* core)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

// The in-plane turn of a face label, so that its text reads upright when the main view looks
// along the face's axis.
float labelAngle(int direction, int up, int right)
{
    // With Y up and -Z forward, the front label has direction -3, up 2 and right 1 and is not
    // turned. The back label has 3, 2 and -1: a quarter turn back, then a half turn, which
    // together equal a quarter turn forward.
    float angle = up < 0 ? OverlayPi : 0.f;
    if ((up < 0) != (right < 0))
        angle -= OverlayHalfPi;
    if (up > 0 && right < 0 && direction > 0)
        angle -= OverlayPi;
    return angle;
}

} // namespace

CoordinateSystemOverlay::CoordinateSystemOverlay(IKernel* kernel, QWidget* widget, IOSGViewer* viewer)
    : HI::ActionHandler("CoordinateSystemOverlay")
    , m_viewer(viewer)
{
    // The scene comes first, because handleAction uses its camera, viewport and faces as soon as
    // input can arrive. It also asks m_viewer for the axes, which is already set here.
    buildScene();
    createInputMapper(kernel, widget);
}

CoordinateSystemOverlay::~CoordinateSystemOverlay()
{
    // The registry owns the mapper; it must not call into this handler once it is gone.
    if (m_inputMappers)
        m_inputMappers->removeInputMapper(this);
}

int CoordinateSystemOverlay::upAxis() const
{
    return m_viewer ? m_viewer->getUpAxis() : DefaultUpAxis;
}

int CoordinateSystemOverlay::forwardAxis() const
{
    return m_viewer ? m_viewer->getForwardAxis() : DefaultForwardAxis;
}

// The cross product of two signed axes, as a signed axis. Parallel axes and codes outside 1 to 3
// give 0.
int CoordinateSystemOverlay::crossAxis(int a, int b)
{
    const int ia = std::abs(a), ib = std::abs(b);
    if (ia < 1 || ia > 3 || ib < 1 || ib > 3 || ia == ib)
        return 0;
    // X x Y = Z, Y x Z = X, Z x X = Y; the reverse order negates.
    const int sign = ((ib - ia + 3) % 3 == 1 ? 1 : -1) * (a < 0 ? -1 : 1) * (b < 0 ? -1 : 1);
    // The three axis numbers add up to 6, so the rest is the third axis. For a = -3 and b = 2, (2
    // - 3 + 3) % 3 is 2 and gives -1, the negative a turns that into 1, and 6 - 3 - 2 = 1: the
    // result is X.
    return sign * (6 - ia - ib);
}

// A code of 0 or beyond 3 gives the null vector; -2 gives (0, -1, 0).
OSG::Vec3f CoordinateSystemOverlay::axisVector(int signedAxis)
{
    OSG::Vec3f v(0.f, 0.f, 0.f);
    const int index = std::abs(signedAxis) - 1;
    if (index >= 0 && index < 3)
        v[index] = signedAxis < 0 ? -1.f : 1.f;
    return v;
}

// The reverse of viewAxes: a is the direction the view looks along, not the side it looks from.
// That is why the up axis belongs to the bottom view, which looks upwards from below.
int CoordinateSystemOverlay::viewActionForAxis(int a, int up, int forward)
{
    if (a == forward)
        return FrontView;
    if (a == -forward)
        return BackView;
    if (a == up)
        return BottomView;
    if (a == -up)
        return TopView;
    if (a == crossAxis(forward, up))
        return LeftView;
    return RightView;
}

std::string CoordinateSystemOverlay::viewLabel(int code)
{
    // The order has to follow the action codes from FrontView to TopView, since the code is the
    // index.
    static const char* const labels[] = {"Front", "Back", "Left", "Right", "Bottom", "Top"};
    return code >= FrontView && code <= TopView ? labels[code - FrontView] : std::string();
}

// Looking along the up axis leaves no room for it as the upright of the picture, so the top and
// bottom views use the forward axis instead. With Y up and -Z forward, the top view looks along -2
// with -3 upright. An unknown code gives 0 for both.
void CoordinateSystemOverlay::viewAxes(int code, int up, int forward, int& direction, int& upDirection)
{
    upDirection = up;
    switch (code) {
    case FrontView:
        direction = forward;
        break;
    case BackView:
        direction = -forward;
        break;
    case LeftView:
        direction = crossAxis(forward, up);
        break;
    case RightView:
        direction = crossAxis(up, forward);
        break;
    case BottomView:
        direction = up;
        upDirection = -forward;
        break;
    case TopView:
        direction = -up;
        upDirection = forward;
        break;
    default:
        direction = 0;
        upDirection = 0;
        break;
    }
}

void CoordinateSystemOverlay::buildScene()
{
    m_camera = OSG::OrthographicCamera::create();
    OSG::setName(m_camera, "coordSysCamera");
    // Camera and light share this transform as their beacon, so the one matrix set in render moves
    // both and the lighting stays the same relative to the view.
    m_beaconTransform = OSG::Transform::create();
    OSG::NodeRecPtr beacon = overlayNode(m_beaconTransform);
    OSG::setName(beacon, "coordSysBeacon");

    OSG::DirectionalLightRecPtr light = OSG::DirectionalLight::create();
    light->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
    light->setDiffuse(OSG::Color4f(1.f, 1.f, 1.f, 1.f));
    light->setAmbient(OSG::Color4f(0.2f, 0.2f, 0.2f, 1.f));
    light->setSpecular(OSG::Color4f(1.f, 1.f, 1.f, 1.f));
    light->setOn(true);
    light->setBeacon(beacon);
    OSG::NodeRecPtr lightNode = overlayNode(light);

    OSG::NodeRecPtr axes = OSGU::makeCoordinateAxes(0.1f, true);
    // Read once: the labels and their angles keep to the axes that the viewer reports during
    // construction.
    const int up = upAxis(), forward = forwardAxis();
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int a = side == 0 ? axis + 1 : -(axis + 1);
            const int code = viewActionForAxis(a, up, forward);
            const std::string label = viewLabel(code);
            int direction = 0, upDirection = 0;
            viewAxes(code, up, forward, direction, upDirection);
            const int right = crossAxis(direction, upDirection);
            VLOG_INFO << label << " " << (direction < 0) << " " << (upDirection < 0) << " " << (right < 0) << " "
                      << side;
            OSG::NodeRecPtr labelNode = OSGU::makeLabeledAxisNode(0.06f, axis, "", 0.2f, side == 1, false, label,
                                                                  labelAngle(direction, upDirection, right));
            OSG::SwitchRecPtr faceSwitch = OSG::Switch::create();
            // Choice 0 shows the plain label and choice 1 its highlighted form, so the order of
            // the two children added below matters.
            faceSwitch->setChoice(0);
            OSG::NodeRecPtr face = overlayNode(faceSwitch);
            face->addChild(labelNode);
            face->addChild(OSGU::makeHighlightNode(labelNode));
            axes->addChild(face);
            // Even indices are the positive sides and odd ones the negative: -Z has axis 2 and
            // side 1 and lands at 5. handleAction reverses this sum and casts the core to a Switch
            // without checking, so both places have to change together.
            m_faceNodes[static_cast<std::size_t>(2 * axis + side)] = face;
        }
    }
    // A light in OpenSG shines on the nodes below it, so the axes have to hang under the light
    // node.
    lightNode->addChild(axes);

    m_camera->setVerticalSize(0.25f);
    m_camera->setAspect(1.f);
    m_camera->setNear(0.01f);
    m_camera->setFar(1000.f);
    m_camera->setBeacon(beacon);
    // A passive background clears nothing, which keeps the main picture visible around the axes.
    OSG::PassiveBackgroundRecPtr background = OSG::PassiveBackground::create();

    m_stage = OSG::SimpleStage::create();
    m_stage->setCamera(m_camera);
    m_stage->setBackground(background);
    m_rootNode = overlayNode(m_stage);
    m_rootNode->addChild(beacon);
    m_rootNode->addChild(lightNode);

    m_viewport = OSG::Viewport::create();
    m_viewport->setCamera(m_camera);
    m_viewport->setBackground(background);
    m_viewport->setRoot(m_rootNode);
    // Borders up to 1 are fractions of the window, so the gizmo starts in the top right corner
    // until setSize places it.
    m_viewport->setSize(1.f - m_width, 1.f - m_height, 1.f, 1.f);
}

void CoordinateSystemOverlay::createInputMapper(IKernel* kernel, QWidget* widget)
{
    // Stays null without a kernel, and the destructor relies on that to skip the removal.
    m_inputMappers = kernel ? kernel->getInputMapperRegistry() : nullptr;
    if (!m_inputMappers)
        return;
    // The action id is the index, so the names have to stay in the order of the ids from Click to
    // TopView.
    static const char* const names[] = {"coordinate system click",
                                        "coordinate system hover",
                                        "front view",
                                        "back view",
                                        "left view",
                                        "right view",
                                        "bottom view",
                                        "top view"};
    std::vector<HI::ActionDescription> actions;
    for (int id = Click; id <= TopView; ++id)
        actions.emplace_back(id, names[id], HI::ActionDescription::Plain, this);
    m_inputMappers->createInputMapper(this, actions, widget, kernel->findConfigFile(getName(), "binding.xml"));
    // Hovering is a pointer move without a pressed button, which Qt reports only to a tracking widget.
    if (widget)
        widget->setMouseTracking(true);
}

OSG::Switch* CoordinateSystemOverlay::getFace(int k) const
{
    if (k < 0 || k >= static_cast<int>(m_faceNodes.size()))
        return nullptr;
    return dynamic_cast<OSG::Switch*>(m_faceNodes[static_cast<std::size_t>(k)]->getCore());
}

void CoordinateSystemOverlay::addToWindow(OSG::Window* window)
{
    if (window)
        window->addPort(m_viewport);
}

// Takes the placement as fractions of the window and converts it to pixels. Invalid values return
// false and leave the former placement as it was; NaN is caught too, since it fails the comparison
// with 0.
bool CoordinateSystemOverlay::setSize(float x, float y, float width, float height, int windowWidth, int windowHeight,
                                      bool keepSquare)
{
    // The new placement is checked (a stored one without area would block every later one).
    if (!(width > 0.f) || !(height > 0.f) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width)
        || !std::isfinite(height)) {
        VLOG_WARN << "Invalid coordinate system size.";
        return false;
    }
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;

    const float windowW = static_cast<float>(windowWidth), windowH = static_cast<float>(windowHeight);
    float pixelW = windowW * width, pixelH = windowH * height, slackX = 0.f, slackY = 0.f;
    // Both sides are scaled by the shorter window side. In an 800 by 400 window, 0.2 by 0.2 at
    // (0.8, 0.8) becomes 80 by 80 pixels; the spare 80 in width move the left border from 640 to
    // 720, so the gizmo still ends at the right edge.
    if (keepSquare) {
        const float m = std::min(windowW, windowH);
        pixelW = width * m;
        pixelH = height * m;
        slackX = width * windowW - pixelW;
        slackY = height * windowH - pixelH;
    }
    float left = windowW * x, bottom = windowH * y;
    // At 0 the gizmo touches the left or bottom edge and stays there, so the spare pixels are not
    // added.
    if (left > 0.f)
        left += slackX;
    if (bottom > 0.f)
        bottom += slackY;
    // In a tiny window the viewport keeps its last borders. The placement is stored already, so
    // the next call with a larger size starts from valid values.
    if (pixelW < 2.f || pixelH < 2.f)
        return true;
    // Borders above 1 are pixels, the right and top ones inclusive. The stage's region lies within
    // the port being drawn, so it takes the whole of the gizmo's port.
    m_viewport->setSize(left, bottom, left + pixelW - 1.f, bottom + pixelH - 1.f);
    m_stage->setSize(0.f, 0.f, 1.f, 1.f);
    return true;
}

void CoordinateSystemOverlay::getSize(float& x, float& y, float& width, float& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

void CoordinateSystemOverlay::setRenderTarget(OSG::FrameBufferObject* target)
{
    m_stage->setRenderTarget(target);
}

OSG::FrameBufferObject* CoordinateSystemOverlay::getRenderTarget() const
{
    return m_stage->getRenderTarget();
}

void CoordinateSystemOverlay::render(OSG::RenderAction* action, OSG::Camera* camera)
{
    if (!action || !camera)
        return;
    OSG::RenderActionRefPtr held(action);
    OSG::Matrix pose;
    // A camera without a beacon leaves the pose at identity. For a transform core its own matrix
    // is used, without the transforms of the nodes above it.
    if (OSG::Node* beacon = camera->getBeacon()) {
        if (auto* transform = dynamic_cast<OSG::Transform*>(beacon->getCore()))
            pose = transform->getMatrix();
        else
            pose = beacon->getToWorld();
    }
    OSG::Vec3f translation, scale;
    OSG::Quaternion rotation, scaleOrientation;
    pose.getTransform(translation, rotation, scale, scaleOrientation);
    OSG::Matrix beaconMatrix;
    // Only the rotation is taken over: the main camera's position and scale would move the axes
    // out of the picture or distort them.
    beaconMatrix.setRotate(rotation);
    OSG::Matrix back;
    back.setTranslate(0.f, 0.f, 0.15f);
    // Multiplied after the rotation, the shift runs along the turned z axis, so the camera stands
    // 0.15 behind the origin and looks at it from any angle.
    beaconMatrix.mult(back);
    m_beaconTransform->setMatrix(beaconMatrix);
    m_viewport->render(action);
}

// Returns true only when the pointer is over a face. The view actions return false even when they
// have reset the view.
bool CoordinateSystemOverlay::handleAction(int actionId, int x, int y, QEvent*)
{
    if (actionId == Click || actionId == Hover) {
        OSG::Line ray;
        if (!m_camera->calcViewRay(ray, x, y, *m_viewport))
            return false;
        OSG::IntersectActionRefPtr intersect(OSG::IntersectAction::create(ray, 1e30f));
        intersect->apply(m_rootNode);
        // The highlights are cleared before the checks for a miss, so that a pointer leaving a
        // face also switches that face back.
        for (const OSG::NodeRecPtr& face : m_faceNodes)
            static_cast<OSG::Switch*>(face->getCore())->setChoice(0);
        OSG::Node* hit = intersect->didHit() ? intersect->getHitObject() : nullptr;
        if (!hit || hit == m_rootNode)
            return false;
        int k = -1;
        // The pick returns a node somewhere below a face, so the search climbs through the parents
        // until it meets one of the faces. A hit on the bare axes reaches the root without a match
        // and leaves k at -1.
        for (OSG::Node* node = hit; node && node != m_rootNode && k < 0; node = node->getParent()) {
            for (std::size_t i = 0; i < m_faceNodes.size(); ++i)
                if (m_faceNodes[i] == node)
                    k = static_cast<int>(i);
        }
        if (k < 0)
            return false;
        static_cast<OSG::Switch*>(m_faceNodes[static_cast<std::size_t>(k)]->getCore())->setChoice(1);
        if (actionId == Click) {
            // Index 3 is odd and gives -(3 / 2 + 1) = -2, the negative Y side.
            const int a = k % 2 == 0 ? k / 2 + 1 : -(k / 2 + 1);
            // The call comes back with a view action, which takes the branch below, so it goes no
            // deeper than once. Its false result is dropped, because the click itself was handled.
            handleAction(viewActionForAxis(a, upAxis(), forwardAxis()), x, y, nullptr);
        }
        return true;
    }
    if (actionId >= FrontView && actionId <= TopView) {
        int direction = 0, up = 0;
        viewAxes(actionId, upAxis(), forwardAxis(), direction, up);
        if (m_viewer)
            m_viewer->resetView(axisVector(direction), axisVector(up));
        return false;
    }
    VLOG_INFO << "action: " << actionId << " not expected here";
    return false;
}
