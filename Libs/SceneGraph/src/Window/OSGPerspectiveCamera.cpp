/*
 * Derives a perspective projection in steps: the viewport's pixel size gives the image's aspect,
 * and the aspect turns the stored field of view into the vertical angle that MatrixPerspective is
 * given.
 */
#include "OSGPerspectiveCamera.h"

#include "OSGBaseFunctions.h"
#include "OSGMatrixUtility.h"

#include <cmath>

namespace OSG
{

PerspectiveCamera::PerspectiveCamera() = default;

PerspectiveCamera::PerspectiveCamera(const PerspectiveCamera& source) : Inherited(source) {}

PerspectiveCamera::~PerspectiveCamera() = default;

Real32 PerspectiveCamera::calcImageAspect(UInt32 width, UInt32 height) const
{
    if(width == 0 || height == 0)
        return 0.f;
    return getAspect() * Real32(width) / Real32(height);
}

Real32 PerspectiveCamera::calcVerticalFov(Real32 imageAspect) const
{
    bool horizontal = getFovMode() == HorizontalFoV;
    if(getFovMode() != VerticalFoV && getFovMode() != HorizontalFoV)
        horizontal = imageAspect < 1.f; // the width is the smaller side
    if(!horizontal || !(imageAspect > 0.f))
        return getFov();
    // Half the width is half the height times the aspect, so the tangents are divided, not the
    // angles: 90 degrees across at aspect 2 gives 2 * atan(1 / 2), about 53 degrees.
    return 2.f * std::atan(std::tan(getFov() / 2.f) / imageAspect);
}

void PerspectiveCamera::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    const Real32 aspect = calcImageAspect(width, height);
    if(!(aspect > 0.f))
    {
        result.setIdentity();
        return;
    }
    MatrixPerspective(result, calcVerticalFov(aspect), aspect, getNear(), getFar());
}

} // namespace OSG
