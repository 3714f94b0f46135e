// Keeps a camera pose as from, at and up points and writes it into the Transform core
// of the camera's beacon (updateCameraTransformation, once per frame). It also moves the
// pose as a trackball does: it turns about the at point, pans in the view plane, zooms
// (dolly for a perspective camera, view size for an orthographic one) and fits a box into
// the view; those moves write the beacon at once, so the change list records them before
// the next frame, and keep the camera's near and far planes around the scene box.
#pragma once

#include "OSGBoxVolume.h"
#include "OSGNode.h"
#include "OSGViewport.h"

namespace OSG
{

class Camera;

class OSG_SYSTEM_DLLMAPPING Navigator
{
  public:
    // Boxes with a coordinate beyond this size are refused: squares of such coordinates
    // still fit a float, and nothing that size can be shown in float precision anyway.
    static constexpr Real32 MaxCoordinate = 1e18f;
    // The radius of the virtual trackball in half the viewport's smaller side.
    static constexpr Real32 TrackballRadius = 0.8f;
    // The near plane is never closer than this share of the far plane (depth precision).
    static constexpr Real32 NearFarRatio = 1e-4f;
    // A scene without size (a point) counts with this radius at least, and the eye stays
    // this far off the at point: a pose needs them some way apart (MatrixLookAt).
    static constexpr Real32 SmallestRadius = 1e-4f;
    // A perspective zoom stops this share of the scene's diagonal short of the at point, and at
    // least this many steps of single precision there.
    static constexpr Real32 ClosestShare = 1e-4f;
    static constexpr Real32 ClosestSteps = 8.f;

    // At the origin, looking down -z with y up.
    Navigator();
    ~Navigator();

    void      setViewport(Viewport* port) { _viewport = port; }
    Viewport* getViewport() const { return _viewport; }

    // The node whose Transform core receives the pose.
    void  setCameraTransformation(Node* beacon);
    Node* getCameraTransformation() const { return _beacon; }

    // Whether a click re-centres the view on the point clicked (kept for the plug-in).
    void setClickCenter(bool state) { _clickCenter = state; }
    bool getClickCenter() const { return _clickCenter; }

    // A new pose, in the frame of the beacon's parent. False, with a warning and the
    // pose unchanged, when a value is not finite, from equals at or up lies along the
    // view direction.
    bool set(const Pnt3f& from, const Pnt3f& at, const Vec3f& up);

    const Pnt3f& getFrom() const { return _from; }
    const Pnt3f& getAt() const { return _at; }
    const Vec3f& getUp() const { return _up; }
    // The beacon matrix of the pose.
    Matrix getMatrix() const;

    // Writes the pose into the beacon's Transform when it differs from the matrix there.
    // False when there is no beacon or its core is not a Transform.
    bool updateCameraTransformation();

    // The camera of the viewport, followed through its decorators (stereo eyes, tiles);
    // null without viewport or camera.
    Camera* getCamera() const;

    // Whether a world box can be framed: not empty, finite and within MaxCoordinate.
    static bool isUsableBox(const BoxVolume& box);
    // The step between neighbouring single-precision values at the box's largest coordinate
    // (to within a factor of two): points closer than this there cannot be told apart.
    static Real32 coordinateResolution(const BoxVolume& box);
    // Whether the box's diagonal reaches that step, so that its points can be told apart; a
    // smaller box far from the origin shows as a single point at best.
    static bool isResolvable(const BoxVolume& box);

    // The scene in world coordinates, whose size sets the near and far planes and the
    // closest dolly. An unusable box is ignored (false); the last usable one stays.
    bool             setSceneBox(const BoxVolume& worldBox);
    const BoxVolume& getSceneBox() const { return _sceneBox; }

    // Looks at the world box along `direction` with `up` (need not be orthogonal) so that
    // the box fills the viewport but a margin (1.1: a tenth more than the box); the box's
    // centre becomes the at point. An orthographic camera gets view sizes that show the
    // box. False, with a warning and camera and pose unchanged, for an unusable box or
    // direction pair.
    bool fit(const BoxVolume& worldBox, const Vec3f& direction, const Vec3f& up, Real32 margin);

    // The trackball's moves, for a pointer going from window pixel (fromX, fromY) to
    // (toX, toY), counted from the top-left corner of the viewport's window. rotate turns
    // the view about the at point: the point under the pointer follows it over the
    // virtual trackball, twice as fast, so a drag from the centre to the ball's edge turns
    // a quarter. pan moves from and at in the view plane so that what lies at the depth of
    // the at point follows the pointer. False, pose unchanged, when the viewport has no
    // pixels or the move would leave no valid pose.
    bool rotate(Real32 fromX, Real32 fromY, Real32 toX, Real32 toY);
    bool pan(Real32 fromX, Real32 fromY, Real32 toX, Real32 toY);
    // Shows `factor` times as much: a perspective camera moves its distance to the at point
    // by that factor, an orthographic one scales its view size. The distance stops short of
    // the at point (ClosestShare, ClosestSteps); how far the steps went beyond is kept until
    // the pose is set anew or fitted, so zooming out by the same steps comes back to where
    // the zoom in started. False for a factor that is not finite and positive.
    bool zoom(Real32 factor);

    // Sets the camera's near and far planes around the scene box seen from the pose (an
    // orthographic camera's eye first steps back out of the scene along the view, which
    // changes nothing in its picture). False without camera or scene box.
    bool updateClippingPlanes();

  private:
    Navigator(const Navigator&)            = delete;
    Navigator& operator=(const Navigator&) = delete;

    // The pose's camera axes in the frame of the beacon's parent.
    void viewAxes(Vec3f& right, Vec3f& upward, Vec3f& back) const;
    // The scene box in the frame of the beacon's parent; false when there is none.
    bool localSceneBox(BoxVolume& box) const;
    // The viewport's pixel rectangle: left and top from the window's top-left corner.
    bool viewportRect(Real32& left, Real32& top, Real32& width, Real32& height) const;
    // The world length of one pixel at the depth of the at point.
    bool pixelSize(Real32& size) const;
    // Sets the pose, the clipping planes and the beacon at once, keeping the zoom's slack.
    bool apply(const Pnt3f& from, const Pnt3f& at, const Vec3f& up);
    // set() without forgetting the zoom's slack.
    bool setPose(const Pnt3f& from, const Pnt3f& at, const Vec3f& up);

    ViewportRecPtr _viewport;
    NodeRecPtr     _beacon;
    bool           _clickCenter;
    Pnt3f          _from;
    Pnt3f          _at;
    Vec3f          _up;
    BoxVolume      _sceneBox;
    // The distance the zoom steps ask for over the distance there is (1 unless the zoom met
    // its closest or farthest distance).
    Real64 _zoomSlack;
};

} // namespace OSG
