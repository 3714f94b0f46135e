// A parallel-projection camera showing a view of horizontalSize x verticalSize around
// its axis. A size of 0 (or less) follows from the other and the image's aspect; equal
// sizes fit the square into the viewport's smaller side; two different sizes are
// used as they are (the image is stretched).
#pragma once

#include "OSGCamera.h"
#include "OSGOrthographicCameraBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING OrthographicCamera : public OrthographicCameraBase
{
  public:
    typedef OrthographicCameraBase Inherited;

    // The width and height of the view for a viewport of width x height pixels; false
    // (and nothing set) for an empty viewport or no positive size.
    bool calcViewSize(UInt32 width, UInt32 height, Real32& viewWidth, Real32& viewHeight) const;

    // Identity when calcViewSize fails.
    void getProjection(Matrix& result, UInt32 width, UInt32 height) override;

  protected:
    friend class FieldContainer;
    friend class OrthographicCameraBase;

    OrthographicCamera();
    OrthographicCamera(const OrthographicCamera& source);
    ~OrthographicCamera() override;
};

} // namespace OSG
