/*
 * Scales a subtree so that one local unit covers one pixel, or the whole visible extent when sizes
 * are relative to the screen, however far away the camera is. Rendering drives it: renderEnter has
 * calcScale derive the factor from camera, viewport and parent matrix, store it for the node and
 * push it as a matrix, which renderLeave pops. Intersection, matrix accumulation and volumes do no
 * camera work of their own and use the factor stored last, so before the first render they work
 * with the initial 1.
 */
#include "OSGInvariantTransform.h"

#include "OSGIntersectAction.h"
#include "OSGLog.h"
#include "OSGNode.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGTileCameraDecorator.h"
#include "OSGViewarea.h"
#include "OSGVolume.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{
const Real32 MaxFov = 1.5707964f;    // 90 degrees
const Real32 MinFov = 0.0017453294f; // 0.1 degrees

Matrix scaleMatrix(Real32 s)
{
    Matrix m;
    m.setScale(s);
    return m;
}

// The pixel size of the viewport being rendered (0 x 0 without one).
void viewportPixelSize(RenderActionBase* action, Int32& width, Int32& height)
{
    // The zeros remain when there is no view area or window; computeScale then finds a divisor of
    // 0 for pixel-based sizes and gives up.
    width = height     = 0;
    Viewarea* viewarea = action->getViewarea();
    Window*   window   = action->getWindow();
    if(viewarea == nullptr || window == nullptr)
        return;
    Int32 left, bottom, right, top;
    viewarea->computePixelSizes(window->getWidth(), window->getHeight(), left, bottom, right, top);
    // The edges are inclusive: left 0 and right 799 make 800 pixels.
    width  = right - left + 1;
    height = top - bottom + 1;
}
} // namespace

InvariantTransform::InvariantTransform() : Inherited(), _scale(1.f), _lastReport(NothingReported) {}

// The per-node factors are not copied, since they are keyed by the ids of nodes that carry the
// source; the copy starts with the source's latest factor for any node.
InvariantTransform::InvariantTransform(const InvariantTransform& source)
    : Inherited(source), _scale(source._scale), _lastReport(NothingReported)
{}

InvariantTransform::~InvariantTransform() = default;

// A node without an entry of its own gets the factor stored last for any node, or 1 before the
// first one.
Real32 InvariantTransform::getScale(const Node* node) const
{
    if(node != nullptr)
    {
        for(const auto& entry : _nodeScales)
        {
            if(entry.first == node->getId())
                return entry.second;
        }
    }
    return _scale;
}

void InvariantTransform::report(Report what, const Char8* text, bool notice)
{
    // A condition that lasts (a camera left at a wide angle) is told once, not per frame.
    if(what == _lastReport)
        return;
    _lastReport = what;
    if(notice)
        SNOTICE << text << std::endl;
    else
        SLOG << text << std::endl;
}

// The factor is the visible world extent at the node, divided by the pixels across it and by the
// parent's unit length. With a field of view of 90 degrees, a distance of 10, 500 pixels and a
// parent length of 1, that is 20 / 500 = 0.04. A false return means no usable size, and the caller
// keeps its previous factor.
bool InvariantTransform::computeScale(RenderActionBase* action, Node* node, Real32& scale)
{
    Camera*             camera   = action->getCamera();
    PerspectiveCamera*  perspCam = dynamic_cast<PerspectiveCamera*>(camera);
    OrthographicCamera* orthoCam = dynamic_cast<OrthographicCamera*>(camera);

    Int32 w = 0, h = 0;
    viewportPixelSize(action, w, h);
    if(TileCameraDecorator* tileCam = dynamic_cast<TileCameraDecorator*>(camera))
    {
        // The tile shows part of the full image: sizes are measured in that image. A
        // decorator without a full size shows the viewport's size (as it renders).
        perspCam = dynamic_cast<PerspectiveCamera*>(tileCam->getDecoratee());
        orthoCam = dynamic_cast<OrthographicCamera*>(tileCam->getDecoratee());
        if(tileCam->getFullWidth() != 0)
            w = static_cast<Int32>(tileCam->getFullWidth());
        if(tileCam->getFullHeight() != 0)
            h = static_cast<Int32>(tileCam->getFullHeight());
    }

    // The world length L of one unit along the parent's x axis at the node origin P; a
    // node at the top of its graph has the world as parent frame.
    Matrix parentToWorld;
    // The parent's matrix is used because the node's own would already contain the factor being
    // computed.
    if(Node* parent = node != nullptr ? node->getParent() : nullptr)
        parent->getToWorld(parentToWorld);
    const Pnt3f  origin(parentToWorld[3][0], parentToWorld[3][1], parentToWorld[3][2]);
    const Pnt3f  unitX        = parentToWorld.multFull(Pnt3f(1.f, 0.f, 0.f));
    // Only the x axis is measured, so a parent with different scales per axis counts by its x
    // scale.
    const Real32 parentLength = (origin - unitX).length();

    const bool relative = getRelativeToScreenSize();
    Real32     N        = 1.f;
    Real32     numerator;

    if(perspCam != nullptr)
    {
        Matrix cameraToWorld;
        // Without a beacon the matrix stays the identity and the eye sits at the world origin.
        if(Node* beacon = perspCam->getBeacon())
            beacon->getToWorld(cameraToWorld);
        const Pnt3f  eye(cameraToWorld[3][0], cameraToWorld[3][1], cameraToWorld[3][2]);
        // The straight distance to the node's origin, not the depth along the view direction, so
        // turning the camera in place leaves the factor alone.
        const Real32 distance = (eye - origin).length();

        if(!relative)
        {
            // The pixel count has to belong to the side the field of view spans: width for mode 1,
            // height for mode 0, otherwise the smaller side.
            if(perspCam->getFovMode() == 1)
                N = static_cast<Real32>(w);
            else if(perspCam->getFovMode() == 0)
                N = static_cast<Real32>(h);
            else
                N = static_cast<Real32>(std::min(w, h));
        }
        const Real32 fov = perspCam->getFov();
        if(fov > MaxFov)
            report(FovAboveLimit, "InvariantTransform::calcScale(): limit of 90 degress for fov reached.", true);
        else if(fov < MinFov)
            report(FovBelowLimit, "InvariantTransform::calcScale(): limit of 0.1 degress for fov reached.", true);
        else
            _lastReport = NothingReported;
        // Angles outside the limits are still used, but clamped: 120 degrees counts as 90.
        const Real32 angle = std::min(std::max(fov, MinFov), MaxFov);
        numerator          = std::tan(angle * 0.5f) * 2.f * distance;
    }
    else if(orthoCam != nullptr)
    {
        const Real32 hs     = orthoCam->getHorizontalSize();
        const Real32 vs     = orthoCam->getVerticalSize();
        const Real32 aspect = static_cast<Real32>(w) / static_cast<Real32>(h);
        bool         horizontal;
        // A size of 0 or less leaves the other one in charge. With equal sizes the shorter
        // viewport side decides: 10 by 10 on 800 x 400 pixels has aspect 2, so the vertical size
        // is taken and the factor is 10 / 400 = 0.025 for a parent length of 1.
        if(vs <= 0.f || (hs == vs && aspect < 1.f))
            horizontal = true;
        else if(hs <= 0.f || hs == vs)
            horizontal = false;
        else
        {
            report(OrthographicNYI,
                   "InvariantTransform::calcScale(): NYI for OrthographicCamera with hs>0 && vs>0 && hs!=vs", false);
            // Returning true with 1 makes the caller store a neutral factor instead of keeping the
            // previous one.
            scale = 1.f;
            return true;
        }
        _lastReport = NothingReported;
        numerator   = horizontal ? hs : vs;
        if(!relative)
            N = static_cast<Real32>(horizontal ? w : h);
    }
    else
    {
        report(CameraNYI, "InvariantTransform::calcScale(): NYI for this type of camera or camera decorator", false);
        scale = 1.f;
        return true;
    }

    // A viewport without pixels or a flattening parent leave no size to keep.
    const Real32 divisor = N * parentLength;
    // Written as a negated comparison so that NaN is turned away along with zero.
    if(!(divisor > 0.f) || !std::isfinite(divisor))
        return false;
    scale = numerator / divisor;
    if(std::isnan(scale))
        return false;
    // An eye exactly at the node's origin gives 0, which would flatten the subtree and leave
    // intersectEnter a matrix it cannot invert; such tiny factors become 0.000002.
    if(scale < 0.000001f)
        scale = 0.000002f;
    return true;
}

// Updates the shared latest factor in any case, then the node's own entry, so a core carried by
// several nodes keeps one factor for each.
void InvariantTransform::storeScale(Node* node, Real32 scale)
{
    _scale = scale;
    if(node == nullptr)
        return;
    // Nodes that no longer carry the core are forgotten.
    _nodeScales.erase(std::remove_if(_nodeScales.begin(), _nodeScales.end(),
                                     [this](const std::pair<UInt32, Real32>& entry) {
                                         for(UInt32 i = 0; i < getNParents(); ++i)
                                         {
                                             Node* parent = getParentNode(i);
                                             if(parent != nullptr && parent->getId() == entry.first)
                                                 return false;
                                         }
                                         return true;
                                     }),
                      _nodeScales.end());
    for(auto& entry : _nodeScales)
    {
        if(entry.first == node->getId())
        {
            entry.second = scale;
            return;
        }
    }
    _nodeScales.emplace_back(node->getId(), scale);
}

Real32 InvariantTransform::calcScale(RenderActionBase* action)
{
    Node*        node     = action->getActNode();
    const Real32 previous = getScale(node);
    Real32       scale    = previous;
    if(!computeScale(action, node, scale))
        return previous;
    // Exact comparison: a camera that stands still rebuilds no volume.
    const bool changed = !(scale == previous);
    // Stored before the volume is invalidated, so that a rebuilt volume reads the new factor.
    storeScale(node, scale);
    if(changed)
    {
        if(node != nullptr)
            node->invalidateVolume();
        else
            invalidateVolume();
    }
    return scale;
}

Action::ResultE InvariantTransform::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;
    ra->pushMatrix(scaleMatrix(calcScale(ra)));
    return Action::Continue;
}

Action::ResultE InvariantTransform::renderLeave(Action* action)
{
    // Uses the same type test as renderEnter, so each pop matches a push.
    if(RenderAction* ra = dynamic_cast<RenderAction*>(action))
        ra->popMatrix();
    return Action::Continue;
}

namespace
{
// Carries the intersect action's line by `m` (position with w divide, direction by the
// 3x3 part) and scales its distances by the new direction's length.
void transformLine(IntersectAction* ia, const Matrix& m)
{
    Pnt3f position;
    Vec3f direction;
    m.multFull(ia->getLine().getPosition(), position);
    m.mult(ia->getLine().getDirection(), direction);
    ia->setLine(Line(position, direction), ia->getMaxDist());
    // With a factor of 4, entering turns a unit direction into one of length 0.25, and distances
    // shrink by the same 0.25.
    ia->scale(direction.length());
}
} // namespace

Action::ResultE InvariantTransform::intersectEnter(Action* action)
{
    IntersectAction* ia = dynamic_cast<IntersectAction*>(action);
    if(ia == nullptr)
        return Action::Continue;
    Matrix toLocal;
    // Takes the stored factor, so picking matches what was last rendered for this node.
    scaleMatrix(getScale(ia->getActNode())).inverse(toLocal);
    transformLine(ia, toLocal);
    return Action::Continue;
}

Action::ResultE InvariantTransform::intersectLeave(Action* action)
{
    IntersectAction* ia = dynamic_cast<IntersectAction*>(action);
    if(ia == nullptr)
        return Action::Continue;
    // Undoes intersectEnter, which holds only while the node's stored factor stays the same
    // between the two calls.
    transformLine(ia, scaleMatrix(getScale(ia->getActNode())));
    return Action::Continue;
}

void InvariantTransform::accumulateMatrix(Matrix& result)
{
    // No node is given here, so the latest factor of any node applies; accumulateNodeMatrix is the
    // exact form for a core with several parents.
    result.mult(scaleMatrix(_scale));
}

void InvariantTransform::adjustVolume(Volume& volume)
{
    volume.transform(scaleMatrix(_scale));
}

void InvariantTransform::accumulateNodeMatrix(const Node* node, Matrix& result)
{
    result.mult(scaleMatrix(getScale(node)));
}

void InvariantTransform::adjustNodeVolume(const Node* node, Volume& volume)
{
    volume.transform(scaleMatrix(getScale(node)));
}

void InvariantTransform::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    if(ePhase != TypeBase::FactoryPost)
        return;
    IntersectAction::registerEnterDefault(getClassType(), [](NodeCore* const core, Action* action) {
        // The unchecked cast relies on the handler being registered for this class's own type.
        return static_cast<InvariantTransform*>(core)->intersectEnter(action);
    });
    IntersectAction::registerLeaveDefault(getClassType(), [](NodeCore* const core, Action* action) {
        return static_cast<InvariantTransform*>(core)->intersectLeave(action);
    });
}

} // namespace OSG
