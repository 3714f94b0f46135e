// Keeps a camera pose as from, at and up points and writes it into the Transform core
// of the camera's beacon (updateCameraTransformation, once per frame). Moving the pose
// with the mouse is left to the navigation plug-in, which calls set().
#pragma once

#include "OSGNode.h"
#include "OSGViewport.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Navigator
{
  public:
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
    // pose unchanged, when from equals at or up lies along the view direction.
    bool set(const Pnt3f& from, const Pnt3f& at, const Vec3f& up);

    const Pnt3f& getFrom() const { return _from; }
    const Pnt3f& getAt() const { return _at; }
    const Vec3f& getUp() const { return _up; }
    // The beacon matrix of the pose.
    Matrix getMatrix() const;

    // Writes the pose into the beacon's Transform when it differs from the matrix there.
    // False when there is no beacon or its core is not a Transform.
    bool updateCameraTransformation();

  private:
    Navigator(const Navigator&)            = delete;
    Navigator& operator=(const Navigator&) = delete;

    ViewportRecPtr _viewport;
    NodeRecPtr     _beacon;
    bool           _clickCenter;
    Pnt3f          _from;
    Pnt3f          _at;
    Vec3f          _up;
};

} // namespace OSG
