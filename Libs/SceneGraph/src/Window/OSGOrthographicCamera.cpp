/*
 * Works out the size of the view in calcViewSize and turns it into a parallel projection centred
 * on the camera's axis.
 */
#include "OSGOrthographicCamera.h"

#include "OSGMatrixUtility.h"

namespace OSG
{

OrthographicCamera::OrthographicCamera() = default;

OrthographicCamera::OrthographicCamera(const OrthographicCamera& source) : Inherited(source) {}

OrthographicCamera::~OrthographicCamera() = default;

bool OrthographicCamera::calcViewSize(UInt32 width, UInt32 height, Real32& viewWidth, Real32& viewHeight) const
{
    if(width == 0 || height == 0)
        return false;
    const Real32 aspect = getAspect() * Real32(width) / Real32(height);
    const Real32 hs = getHorizontalSize(), vs = getVerticalSize();
    // Written as !(x > 0) so that NaN is refused along with zero and negative values. Past this
    // test at least one size is positive, and dividing by the aspect is possible.
    if(!(aspect > 0.f) || (!(hs > 0.f) && !(vs > 0.f)))
        return false;

    // Which size holds: the one given, or for equal sizes the one of the smaller side.
    const bool byWidth = !(vs > 0.f) || (hs == vs && aspect < 1.f);
    // With an aspect of 2, sizes 10 and 0 give 10 x 5, and 10 and 10 give 20 x 10. With an aspect
    // of 0.5, 10 and 10 give 10 x 20.
    if(hs > 0.f && vs > 0.f && hs != vs)
    {
        viewWidth  = hs;
        viewHeight = vs;
    }
    else if(byWidth)
    {
        viewWidth  = hs;
        viewHeight = hs / aspect;
    }
    else
    {
        viewHeight = vs;
        viewWidth  = vs * aspect;
    }
    return true;
}

void OrthographicCamera::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    Real32 w = 0.f, h = 0.f;
    if(!calcViewSize(width, height, w, h))
    {
        result.setIdentity();
        return;
    }
    MatrixOrthogonal(result, -w / 2.f, w / 2.f, -h / 2.f, h / 2.f, getNear(), getFar());
}

} // namespace OSG
