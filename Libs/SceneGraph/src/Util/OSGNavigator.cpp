/*
 * Steers a camera through a pose (eye, point looked at, up vector) that is written as a matrix
 * into the beacon's Transform. fit computes a pose from a box, while rotate, pan and zoom derive
 * one from the current pose; all four end in apply, which checks the pose, updates the clipping
 * planes and then writes the beacon. The planes come before the beacon because updating them may
 * move an orthographic eye back. The scene box is stored in world coordinates and converted to the
 * frame of the beacon's parent, where the pose lives, whenever it is needed.
 */
#include "OSGNavigator.h"

#include "OSGCameraDecorator.h"
#include "OSGLog.h"
#include "OSGMatrixUtility.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGQuaternion.h"
#include "OSGTransform.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OSG
{

namespace
{

// Decorators decorating decorators end here, so a loop among them cannot hang the navigator.
constexpr int MaxDecoratorDepth = 16;
// The view size of an orthographic camera stays within these bounds.
constexpr Real32 MinViewSize = 1e-12f;
constexpr Real32 MaxViewSize = 1e15f;

bool allFinite(const Vec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool allFinite(const Pnt3f& p)
{
    return allFinite(p.subZero());
}

// The radius a box counts with: half its diagonal, but a point still gets a view around it.
// The floor is single precision's step at the box's place, not a share of its distance from
// the origin, so that a model far out (survey coordinates) is framed and zoomed as at the origin.
Real32 countedRadius(const BoxVolume& box)
{
    Vec3f size;
    box.getSize(size);
    return std::max({size.length() / 2.f, Navigator::coordinateResolution(box), Navigator::SmallestRadius});
}

// The eight corners' offsets from the centre, along the three axes.
void cornerExtents(const BoxVolume& box, const Pnt3f& centre, const Vec3f& right, const Vec3f& upward,
                   const Vec3f& back, Real32 (&x)[8], Real32 (&y)[8], Real32 (&z)[8])
{
    const Pnt3f& lo = box.getMin();
    const Pnt3f& hi = box.getMax();
    for(UInt32 corner = 0; corner < 8; ++corner)
    {
        // The bits of the number choose the side per axis: corner 5 (binary 101) takes the high x,
        // the low y and the high z.
        const Pnt3f p(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
        const Vec3f offset = p - centre;
        x[corner]          = offset.dot(right);
        y[corner]          = offset.dot(upward);
        z[corner]          = offset.dot(back);
    }
}

// A point of the virtual trackball under normalised pointer position (x, y): on a sphere
// near the centre, on a hyperbolic sheet further out, so that a pointer beyond the ball
// still turns the view smoothly.
Vec3f onTrackball(Real32 x, Real32 y)
{
    const Real32 r  = Navigator::TrackballRadius;
    const Real32 d2 = x * x + y * y;
    // The two surfaces meet without a step: for r = 1 and d2 = 0.5 both give z = 0.707. The
    // division is reached only for d2 of at least half of r squared, so not at the centre.
    const Real32 z  = d2 < r * r / 2.f ? std::sqrt(r * r - d2) : r * r / (2.f * std::sqrt(d2));
    return Vec3f(x, y, z);
}

} // namespace

// _zoomSlack is the ratio of the distance zoom was asked for to the distance it could take; 1
// means nothing is held back.
Navigator::Navigator()
    : _clickCenter(true), _from(0.f, 0.f, 0.f), _at(0.f, 0.f, -1.f), _up(0.f, 1.f, 0.f), _zoomSlack(1.0)
{}

Navigator::~Navigator() = default;

// The beacon is kept even when its core is no Transform. updateCameraTransformation looks at the
// core again on each call, so a Transform core set later takes effect.
void Navigator::setCameraTransformation(Node* beacon)
{
    _beacon = beacon;
    if(beacon != nullptr && dynamic_cast<Transform*>(beacon->getCore()) == nullptr)
        SWARNING << "Navigator::setCameraTransformation: the beacon has no Transform core; the camera "
                    "will not move."
                 << endLog;
}

// Changes the stored pose only; the beacon follows at the next updateCameraTransformation. Zoom
// steps held back at the old distance are dropped, since they mean nothing for the new one.
bool Navigator::set(const Pnt3f& from, const Pnt3f& at, const Vec3f& up)
{
    if(!setPose(from, at, up))
        return false;
    _zoomSlack = 1.0;
    return true;
}

// The matrix is built only to learn whether the pose is possible. The members change after all
// checks have passed, so a refused pose leaves the old one intact and getMatrix need not test the
// result again.
bool Navigator::setPose(const Pnt3f& from, const Pnt3f& at, const Vec3f& up)
{
    Matrix check;
    if(!allFinite(from) || !allFinite(at) || !allFinite(up) || !MatrixLookAt(check, from, at, up))
    {
        SWARNING << "Navigator::set: no camera pose from " << from << " to " << at << " with up " << up << "."
                 << endLog;
        return false;
    }
    _from = from;
    _at   = at;
    _up   = up;
    return true;
}

Matrix Navigator::getMatrix() const
{
    Matrix result;
    MatrixLookAt(result, _from, _at, _up);
    return result;
}

bool Navigator::updateCameraTransformation()
{
    Transform* xform = _beacon != nullptr ? dynamic_cast<Transform*>(_beacon->getCore()) : nullptr;
    if(xform == nullptr)
        return false;
    const Matrix pose = getMatrix();
    // An unchanged pose is not written, so an idle view records no change per frame.
    if(!xform->getMatrix().equals(pose, 0.f))
        xform->setMatrix(pose);
    return true;
}

// Unwraps decorators down to the real camera, whose type the callers test. A null camera leaves
// the loop like a plain one, because a dynamic_cast of null gives null.
Camera* Navigator::getCamera() const
{
    Camera* camera = _viewport != nullptr ? _viewport->getCamera() : nullptr;
    for(int depth = 0; depth < MaxDecoratorDepth; ++depth)
    {
        auto* decorator = dynamic_cast<CameraDecorator*>(camera);
        if(decorator == nullptr)
            return camera;
        camera = decorator->getDecoratee();
    }
    return nullptr;
}

bool Navigator::isUsableBox(const BoxVolume& box)
{
    if(box.isEmpty())
        return false;
    for(const Pnt3f& p : {box.getMin(), box.getMax()})
        for(UInt32 i = 0; i < 3; ++i)
            if(!std::isfinite(p[i]) || std::fabs(p[i]) > MaxCoordinate)
                return false;
    return true;
}

// Approximates the spacing of single precision numbers at the box's largest coordinate: for
// 1,000,000 it gives about 0.12. Detail smaller than that is lost in rounding.
Real32 Navigator::coordinateResolution(const BoxVolume& box)
{
    Real32 largest = 0.f;
    for(const Pnt3f& p : {box.getMin(), box.getMax()})
        for(UInt32 i = 0; i < 3; ++i)
            largest = std::max(largest, std::fabs(p[i]));
    return largest * std::numeric_limits<Real32>::epsilon();
}

// A single point at the origin passes, as both sides are 0; a point at 1,000,000 does not.
bool Navigator::isResolvable(const BoxVolume& box)
{
    Vec3f size;
    box.getSize(size);
    return size.length() >= coordinateResolution(box);
}

bool Navigator::setSceneBox(const BoxVolume& worldBox)
{
    if(!isUsableBox(worldBox))
        return false;
    _sceneBox = worldBox;
    return true;
}

// Builds right-handed unit axes from the pose, with back pointing from the at point to the eye.
// _up need not be perpendicular to the view, but must not be parallel to it. upward needs no
// normalising, being the cross product of two perpendicular unit vectors. The initial pose gives
// right (1, 0, 0), upward (0, 1, 0) and back (0, 0, 1).
void Navigator::viewAxes(Vec3f& right, Vec3f& upward, Vec3f& back) const
{
    back = _from - _at;
    back.normalize();
    right = _up.cross(back);
    right.normalize();
    upward = back.cross(right);
}

// Without a beacon or a parent the world box is used as it is. False when no scene box is set,
// when the parent's matrix has no inverse or when the converted box goes out of range.
bool Navigator::localSceneBox(BoxVolume& box) const
{
    if(_sceneBox.isEmpty())
        return false;
    box          = _sceneBox;
    Node* parent = _beacon != nullptr ? _beacon->getParent() : nullptr;
    if(parent == nullptr)
        return true;
    Matrix toParent = parent->getToWorld();
    if(!toParent.invert())
        return false;
    box.transform(toParent);
    return isUsableBox(box);
}

// The outputs are written on success only; fit relies on this to keep its 1 x 1 default when there
// is no window.
bool Navigator::viewportRect(Real32& left, Real32& top, Real32& width, Real32& height) const
{
    Window* window = _viewport != nullptr ? _viewport->getParentWindow() : nullptr;
    if(window == nullptr || _viewport->getPixelWidth() <= 0 || _viewport->getPixelHeight() <= 0)
        return false;
    left   = Real32(_viewport->getPixelLeft());
    // Pointer positions count down from the window's top, the viewport's pixels up from its
    // bottom: in a window 600 high, a viewport whose top pixel is 599 starts at 0.
    top    = Real32(window->getHeight()) - Real32(_viewport->getPixelTop()) - 1.f;
    width  = Real32(_viewport->getPixelWidth());
    height = Real32(_viewport->getPixelHeight());
    return true;
}

// Gives the length one pixel covers at the depth of the at point, which is what makes pan keep
// that point under the pointer.
bool Navigator::pixelSize(Real32& size) const
{
    Real32 left, top, width, height;
    if(!viewportRect(left, top, width, height))
        return false;
    Camera* camera = getCamera();
    if(auto* ortho = dynamic_cast<OrthographicCamera*>(camera))
    {
        Real32 viewWidth, viewHeight;
        if(!ortho->calcViewSize(UInt32(width), UInt32(height), viewWidth, viewHeight))
            return false;
        size = viewHeight / height;
    }
    else
    {
        Real32 fov = 0.7853982f;
        if(auto* perspective = dynamic_cast<PerspectiveCamera*>(camera))
            fov = perspective->calcVerticalFov(perspective->calcImageAspect(UInt32(width), UInt32(height)));
        // At distance 10 with a field of view of 90 degrees and 500 pixels of height this is 2 *
        // 10 * 1 / 500 = 0.04.
        size = 2.f * (_from - _at).length() * std::tan(fov / 2.f) / height;
    }
    return std::isfinite(size) && size > 0.f;
}

// False means the pose was refused. The results of the two updates are ignored, so navigation also
// works before a camera or a beacon is set.
bool Navigator::apply(const Pnt3f& from, const Pnt3f& at, const Vec3f& up)
{
    if(!setPose(from, at, up))
        return false;
    updateClippingPlanes();
    updateCameraTransformation();
    return true;
}

bool Navigator::fit(const BoxVolume& worldBox, const Vec3f& direction, const Vec3f& up, Real32 margin)
{
    const Vec3f back = -direction;
    Matrix      check;
    if(!allFinite(direction) || !allFinite(up) || !MatrixLookAt(check, Pnt3f(back), Pnt3f(0.f, 0.f, 0.f), up))
    {
        SWARNING << "Navigator::fit: no view along " << direction << " with up " << up
                 << "; the camera stays where it is." << endLog;
        return false;
    }
    const BoxVolume previous = _sceneBox;
    BoxVolume       box;
    if(!setSceneBox(worldBox) || !localSceneBox(box))
    {
        _sceneBox = previous;
        SWARNING << "Navigator::fit: the scene has no usable bounds (" << worldBox << "); the camera stays where it is."
                 << endLog;
        return false;
    }
    // Written as a negation so that NaN fails the test as well and becomes 1.
    if(!(margin >= 1.f) || !std::isfinite(margin))
        margin = 1.f;

    // check[0], check[1] and check[2] are the unit axes of a camera looking along `direction`,
    // whatever the length of `direction`.
    const Vec3f right(check[0][0], check[0][1], check[0][2]);
    const Vec3f upward(check[1][0], check[1][1], check[1][2]);
    const Vec3f unitBack(check[2][0], check[2][1], check[2][2]);
    Pnt3f       centre;
    box.getCenter(centre);
    Real32 x[8], y[8], z[8];
    cornerExtents(box, centre, right, upward, unitBack, x, y, z);
    // This floor gives a flat box or a single point an extent above zero, so that neither the view
    // size nor the distance collapses.
    const Real32 smallest = std::max(coordinateResolution(box), SmallestRadius);
    Real32       radius   = smallest;
    Real32       halfW = smallest, halfH = smallest, front = 0.f;
    for(UInt32 i = 0; i < 8; ++i)
    {
        halfW  = std::max(halfW, std::fabs(x[i]));
        halfH  = std::max(halfH, std::fabs(y[i]));
        front  = std::max(front, z[i]);
        radius = std::max(radius, std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]));
    }

    Real32 left, top, width = 1.f, height = 1.f;
    viewportRect(left, top, width, height);
    Camera* camera   = getCamera();
    Real32  distance = 0.f;
    if(auto* ortho = dynamic_cast<OrthographicCamera*>(camera))
    {
        // Equal sizes fit their square into the viewport's smaller side.
        const Real32 aspect = ortho->getAspect() * width / height;
        const Real32 w = 2.f * halfW * margin, h = 2.f * halfH * margin;
        // With aspect 2, w = 4 and h = 1 the size is max(1, 4 / 2) = 2, a view 4 wide and 2 high
        // that holds both.
        Real32       size = aspect >= 1.f ? std::max(h, w / aspect) : std::max(w, h * aspect);
        size              = std::min(std::max(size, MinViewSize), MaxViewSize);
        ortho->setHorizontalSize(size);
        ortho->setVerticalSize(size);
        // The distance does not change the size of an orthographic picture. It only has to exceed
        // the 1.1 radii below which updateClippingPlanes would push the eye back.
        distance = 2.f * radius;
    }
    else
    {
        Real32 fov = 0.7853982f, aspect = width / height;
        if(auto* perspective = dynamic_cast<PerspectiveCamera*>(camera))
        {
            aspect = perspective->calcImageAspect(UInt32(width), UInt32(height));
            fov    = perspective->calcVerticalFov(aspect);
        }
        const Real32 tanV = std::tan(fov / 2.f), tanH = tanV * aspect;
        if(!(tanV > 0.f) || !(tanH > 0.f) || !std::isfinite(tanV))
            return false;
        // Each corner lies inside the frustum: its sideways offset is within the tangent of
        // the half angle times its depth in front of the eye.
        distance = front + smallest;
        // A corner with z = 1 and x = 2, at tanH = 1 and margin 1, asks for distance 3: it then
        // lies 2 in front of the eye and 2 to the side, right on the frustum's edge.
        for(UInt32 i = 0; i < 8; ++i)
            distance = std::max(distance, z[i] + margin * std::max(std::fabs(x[i]) / tanH, std::fabs(y[i]) / tanV));
    }
    if(!apply(centre + unitBack * distance, centre, upward))
    {
        _sceneBox = previous;
        return false;
    }
    _zoomSlack = 1.0;
    return true;
}

bool Navigator::rotate(Real32 fromX, Real32 fromY, Real32 toX, Real32 toY)
{
    Real32 left, top, width, height;
    if(!viewportRect(left, top, width, height))
        return false;
    // Dividing both axes by half the smaller side keeps the ball round in a viewport that is not
    // square.
    const Real32 half = std::min(width, height) / 2.f;
    const Real32 cx = left + width / 2.f, cy = top + height / 2.f;
    const Vec3f  p0   = onTrackball((fromX - cx) / half, (cy - fromY) / half);
    const Vec3f  p1   = onTrackball((toX - cx) / half, (cy - toY) / half);
    const Vec3f  axis = p0.cross(p1);
    // Equal or nearly equal points give no usable axis. That counts as success with the pose
    // unchanged, whereas a position that is not finite is a failure.
    if(!allFinite(axis) || axis.length() < Eps)
        return allFinite(axis);
    // atan2 of the cross product's length and the dot product is the angle between the two points;
    // the view turns by twice that.
    const Real32 angle = 2.f * std::atan2(axis.length(), p0.dot(p1));

    // The scene turns about `axis` (view coordinates); the eye turns the other way about at.
    Vec3f right, upward, back;
    viewAxes(right, upward, back);
    const Vec3f      turnAxis = right * axis[0] + upward * axis[1] + back * axis[2];
    const Quaternion turn(turnAxis, -angle);
    // The eye's offset and the up vector take the same turn, so the distance to the at point stays
    // and up remains perpendicular to the view.
    const Vec3f      offset = turn.multVec(_from - _at);
    return apply(_at + offset, _at, turn.multVec(upward));
}

bool Navigator::pan(Real32 fromX, Real32 fromY, Real32 toX, Real32 toY)
{
    Real32 size;
    if(!pixelSize(size))
        return false;
    Vec3f right, upward, back;
    viewAxes(right, upward, back);
    // The camera moves against the pointer so that the scene follows it: 10 pixels to the right at
    // 0.04 each shift the camera 0.4 to the left. Pointer y grows downwards, hence the opposite
    // sign. Eye and at point shift together, which keeps direction and distance.
    const Vec3f shift = right * (-(toX - fromX) * size) + upward * ((toY - fromY) * size);
    return apply(_from + shift, _at + shift, _up);
}

// A factor below 1 brings the scene closer, one above 1 moves it away. An orthographic camera
// changes its view size, since moving its eye would not alter the picture; other cameras move the
// eye along the line to the at point.
bool Navigator::zoom(Real32 factor)
{
    if(!std::isfinite(factor) || !(factor > 0.f))
        return false;
    if(auto* ortho = dynamic_cast<OrthographicCamera*>(getCamera()))
    {
        // A size of 0 or less is passed through unscaled; raising it to MinViewSize would turn it
        // into a real size.
        const auto scaled = [factor](Real32 size) {
            return size > 0.f ? std::min(std::max(size * factor, MinViewSize), MaxViewSize) : size;
        };
        ortho->setHorizontalSize(scaled(ortho->getHorizontalSize()));
        ortho->setVerticalSize(scaled(ortho->getVerticalSize()));
        return apply(_from, _at, _up);
    }
    // The eye stops at a small share of the scene's size (the near plane would clip all there
    // is closer), and a few steps of single precision off the at point, where the pose would
    // collapse. Steps beyond are kept, and a step back takes them up first.
    const Vec3f offset  = _from - _at;
    Real32      closest = std::max(ClosestSteps * coordinateResolution(BoxVolume(_at, _at)), SmallestRadius);
    BoxVolume   box;
    if(localSceneBox(box))
    {
        Vec3f size;
        box.getSize(size);
        closest = std::max(closest, size.length() * ClosestShare);
    }
    const Real32 length   = offset.length();
    // At length 2 with closest 1, a factor of 0.25 wants 0.5, gets 1 and leaves a slack of 0.5. A
    // following factor of 4 then wants 1 * 0.5 * 4 = 2, exactly the distance before both steps.
    const Real64 wanted   = Real64(length) * _zoomSlack * Real64(factor);
    const Real32 distance = Real32(std::min(std::max(wanted, Real64(closest)), Real64(MaxCoordinate)));
    if(!apply(_at + offset * (distance / length), _at, _up))
        return false;
    // Divides by the distance of the stored pose, not by `distance`, so that rounding in the eye's
    // position is not carried into the next step.
    _zoomSlack = wanted / Real64((_from - _at).length());
    return true;
}

// Fits the near and far planes around the scene box as seen from the current eye. False leaves the
// camera's planes as they were.
bool Navigator::updateClippingPlanes()
{
    Camera*   camera = getCamera();
    BoxVolume box;
    if(camera == nullptr || !localSceneBox(box))
        return false;
    Pnt3f centre;
    box.getCenter(centre);
    const Real32 radius = countedRadius(box);

    // The planes bound the scene's sphere along the view, where off-axis parts lie too.
    Vec3f forward = _at - _from;
    forward.normalize();
    Real32 depth = (centre - _from).dot(forward);
    // An orthographic eye can back away along the view without changing the picture, so it is
    // moved until the whole sphere lies in front. With radius 1 and depth 0.5 it goes back 1.7, to
    // a depth of 2.2.
    if(dynamic_cast<OrthographicCamera*>(camera) != nullptr && depth < 1.1f * radius)
    {
        const Pnt3f from = _from - forward * (2.2f * radius - depth);
        if(allFinite(from))
        {
            _from = from;
            depth = 2.2f * radius;
            // Needed for calls that do not come from apply, which writes the beacon itself
            // afterwards.
            updateCameraTransformation();
        }
    }
    const Real32 farPlane  = (depth + radius) * 1.01f;
    // With the eye inside the sphere, depth - radius is negative and the near plane falls back to
    // a fixed share of the far plane, which keeps it positive.
    const Real32 nearPlane = std::max((depth - radius) * 0.99f, farPlane * NearFarRatio);
    // A scene wholly behind the eye gives a far plane of 0 or less and ends here.
    if(!std::isfinite(farPlane) || !(farPlane > 0.f) || !(nearPlane > 0.f))
        return false;
    // Unchanged planes are not written, so they record no change.
    if(camera->getNear() != nearPlane)
        camera->setNear(nearPlane);
    if(camera->getFar() != farPlane)
        camera->setFar(farPlane);
    return true;
}

} // namespace OSG
