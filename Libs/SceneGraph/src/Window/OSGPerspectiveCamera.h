// A perspective camera. The field of view (radians) spans the viewport's height
// (fovMode 0), its width (1) or its smaller side (any other mode); aspect is the pixel
// aspect ratio, so the image's aspect is aspect * width / height.
#pragma once

#include "OSGCamera.h"
#include "OSGPerspectiveCameraBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PerspectiveCamera : public PerspectiveCameraBase
{
  public:
    typedef PerspectiveCameraBase Inherited;

    enum FovMode
    {
        VerticalFoV   = 0,
        HorizontalFoV = 1,
        SmallerFoV    = 2
    };

    // The vertical field of view for an image of that aspect (width / height).
    Real32 calcVerticalFov(Real32 imageAspect) const;
    // The image's aspect for a viewport of width x height pixels (0 for an empty one).
    Real32 calcImageAspect(UInt32 width, UInt32 height) const;

    // Identity for an empty viewport or a field of view outside (0, Pi).
    void getProjection(Matrix& result, UInt32 width, UInt32 height) override;

  protected:
    friend class FieldContainer;
    friend class PerspectiveCameraBase;

    PerspectiveCamera();
    PerspectiveCamera(const PerspectiveCamera& source);
    ~PerspectiveCamera() override;
};

} // namespace OSG
