// A camera: its pose is the world transform of its beacon (looking along -z, y up),
// with near and far planes. The matrices for a viewport of w x h pixels are computed
// here; the viewport and partition set-up is the renderer's. Cameras of a tiled
// rendering also tell the full image size and the tile's region.
#pragma once

#include "OSGCameraBase.h"
#include "OSGMatrix.h"

namespace OSG
{

class Line;
class Viewport;

class OSG_SYSTEM_DLLMAPPING Camera : public CameraBase
{
  public:
    typedef CameraBase Inherited;

    // The projection for a viewport of width x height pixels.
    virtual void getProjection(Matrix& result, UInt32 width, UInt32 height) = 0;
    // The part of the projection that moves the eye (stereo); identity by default.
    virtual void getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height);
    // World to eye: the inverse of the beacon's world matrix (identity without a beacon).
    virtual void getViewing(Matrix& result, UInt32 width, UInt32 height);
    // Projection * projection translation * viewing.
    void getWorldToScreen(Matrix& result, UInt32 width, UInt32 height);

    // The ray from the near plane through the pixel (x, y) of `port`, given in pixels of
    // the port's window with the origin at its top-left corner (as toolkits deliver
    // mouse positions); it passes through the eye of a perspective camera. False, with
    // the line unchanged, for a port without pixels or a camera without a valid view.
    // Defined in OSGCameraViewRay.cpp.
    bool calcViewRay(Line& line, Int32 x, Int32 y, const Viewport& port);

    // The full image size of a tiled rendering ((0, 0) when not tiled) and the tile's
    // region (left, right, bottom, top) in fractions of it ((0, 1, 0, 1) untiled).
    virtual Vec2u tileGetFullSize() const;
    virtual Vec4f tileGetRegion() const;

  protected:
    friend class FieldContainer;
    friend class CameraBase;

    Camera();
    Camera(const Camera& source);
    ~Camera() override;

    // The beacon's world matrix (identity without a beacon).
    Matrix getBeaconToWorld() const;
};

} // namespace OSG
