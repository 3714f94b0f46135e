// Camera::calcViewRay: the picking ray through a pixel of a viewport.
#include "OSGCamera.h"

#include "OSGLine.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

namespace OSG
{

bool Camera::calcViewRay(Line& line, Int32 x, Int32 y, const Viewport& port)
{
    const Window* win    = port.getParentWindow();
    const Int32   width  = port.getPixelWidth();
    const Int32   height = port.getPixelHeight();
    if(win == nullptr || width <= 0 || height <= 0)
        return false;

    // Pixel edges map to -1 and 1, so the middle pixel (width / 2) lies on the axis.
    // Toolkit rows count down from the window's top, OpenGL rows up from its bottom.
    const Real32 glY = static_cast<Real32>(win->getHeight()) - static_cast<Real32>(y);
    const Real32 rx  = 2.f * static_cast<Real32>(x - port.getPixelLeft()) / static_cast<Real32>(width) - 1.f;
    const Real32 ry  = 2.f * (glY - static_cast<Real32>(port.getPixelBottom())) / static_cast<Real32>(height) - 1.f;

    Matrix worldToScreen;
    getWorldToScreen(worldToScreen, static_cast<UInt32>(width), static_cast<UInt32>(height));
    Matrix screenToWorld;
    if(!worldToScreen.inverse(screenToWorld))
        return false;

    Pnt3f onNear, onFar;
    screenToWorld.multFull(Pnt3f(rx, ry, -1.f), onNear);
    screenToWorld.multFull(Pnt3f(rx, ry, 1.f), onFar);
    const Vec3f dir = onFar - onNear;
    if(dir.length() <= 0.f || !(dir.length() < 1e38f))
        return false;
    line.setValue(onNear, dir);
    return true;
}

} // namespace OSG
