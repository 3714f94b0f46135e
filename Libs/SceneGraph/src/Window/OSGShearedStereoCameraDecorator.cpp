/*
 * Gives one eye of a stereo pair its projection. The perspective decoratee's frustum is slid
 * sideways in getProjection, and getProjectionTranslation moves the scene against the eye; both
 * take the same eyeOffset and have to be applied together for the two images to meet at the
 * zero-parallax distance.
 */
#include "OSGShearedStereoCameraDecorator.h"

#include "OSGMatrixUtility.h"
#include "OSGPerspectiveCamera.h"

#include <cmath>

namespace OSG
{

ShearedStereoCameraDecorator::ShearedStereoCameraDecorator() = default;

ShearedStereoCameraDecorator::ShearedStereoCameraDecorator(const ShearedStereoCameraDecorator& source)
    : Inherited(source)
{}

ShearedStereoCameraDecorator::~ShearedStereoCameraDecorator() = default;

void ShearedStereoCameraDecorator::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    auto*        camera = dynamic_cast<PerspectiveCamera*>(getDecoratee());
    const Real32 aspect = camera != nullptr ? camera->calcImageAspect(width, height) : 0.f;
    if(camera == nullptr || !(aspect > 0.f) || !(getZeroParallaxDistance() > 0.f))
    {
        Inherited::getProjection(result, width, height);
        return;
    }
    const Real32 n     = camera->getNear();
    const Real32 top   = n * std::tan(camera->calcVerticalFov(aspect) / 2.f);
    const Real32 right = top * aspect;
    // The window at the zero-parallax distance, seen from the shifted eye, scaled back
    // to the near plane.
    const Real32 shift = eyeOffset() * n / getZeroParallaxDistance();
    // An offset of 0.03 with near 0.1 and distance 3 gives a shift of 0.001: the right eye's
    // window slides left by that much.
    MatrixFrustum(result, -right - shift, right - shift, -top, top, n, camera->getFar());
}

void ShearedStereoCameraDecorator::getProjectionTranslation(Matrix& result, UInt32, UInt32)
{
    result.setTranslate(-eyeOffset(), 0.f, 0.f);
}

} // namespace OSG
