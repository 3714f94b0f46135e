/*
 * Converts the four edge fields into inclusive pixel positions, either in the parent window or in
 * a target of a given size. Both ways go through the same two edge helpers, so they agree for
 * equal sizes. Nothing is cached: each query reads the fields and the window's size again.
 */
#include "OSGViewarea.h"

#include "OSGDrawEnv.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{
// Fields may hold any float: pixel edges stay within the draw environment's range, and NaN
// counts as 0.
Int32 toPixel(Real32 value)
{
    const auto limit = static_cast<Real32>(DrawEnv::MaxPixelEdge);
    // NaN is tested first because clamp would let it through, and converting NaN to an integer is
    // undefined.
    return std::isnan(value) ? 0 : static_cast<Int32>(std::clamp(value, -limit, limit));
}

Int32 lowEdge(Real32 value, UInt32 size)
{
    // Exactly 1 is still a fraction, the whole size; only larger values are pixels.
    return value > 1.f ? toPixel(value) : toPixel(value * static_cast<Real32>(size));
}

Int32 highEdge(Real32 value, UInt32 size)
{
    // The fraction marks the first pixel beyond the area, hence the -1: at 0.5 of 800 pixels one
    // area ends at 399 and its neighbour starts at 400. A pixel position is already inclusive and
    // is taken as it is.
    return value > 1.f ? toPixel(value) : toPixel(value * static_cast<Real32>(size)) - 1;
}
} // namespace

Viewarea::Viewarea() = default;

Viewarea::Viewarea(const Viewarea& source) : Inherited(source) {}

Viewarea::~Viewarea() = default;

void Viewarea::calcPixelRect(Real32 l, Real32 b, Real32 r, Real32 t, UInt32 width, UInt32 height, Int32& pixLeft,
                             Int32& pixBottom, Int32& pixRight, Int32& pixTop)
{
    pixLeft   = lowEdge(l, width);
    pixBottom = lowEdge(b, height);
    pixRight  = highEdge(r, width);
    pixTop    = highEdge(t, height);
}

void Viewarea::setSize(Real32 left, Real32 bottom, Real32 right, Real32 top)
{
    setLeft(left);
    setBottom(bottom);
    setRight(right);
    setTop(top);
}

void Viewarea::windowSize(UInt32& width, UInt32& height) const
{
    // Without a window the size is 0, so fractional low edges become 0 and high ones -1, while
    // edges above 1 keep their pixel value.
    const Window* win = getParentWindow();
    width             = win != nullptr ? win->getWidth() : 0;
    height            = win != nullptr ? win->getHeight() : 0;
}

void Viewarea::computePixelSizes(UInt32 width, UInt32 height, Int32& pixLeft, Int32& pixBottom, Int32& pixRight,
                                 Int32& pixTop) const
{
    calcPixelRect(getLeft(), getBottom(), getRight(), getTop(), width, height, pixLeft, pixBottom, pixRight, pixTop);
}

Int32 Viewarea::getPixelLeft() const
{
    UInt32 w, h;
    windowSize(w, h);
    return lowEdge(getLeft(), w);
}

Int32 Viewarea::getPixelRight() const
{
    UInt32 w, h;
    windowSize(w, h);
    return highEdge(getRight(), w);
}

Int32 Viewarea::getPixelBottom() const
{
    UInt32 w, h;
    windowSize(w, h);
    return lowEdge(getBottom(), h);
}

Int32 Viewarea::getPixelTop() const
{
    UInt32 w, h;
    windowSize(w, h);
    return highEdge(getTop(), h);
}

Int32 Viewarea::getPixelWidth() const
{
    // Both edges are inclusive, hence the +1: 0 to 799 is 800 pixels, and 0 to -1 is none.
    return getPixelRight() - getPixelLeft() + 1;
}

Int32 Viewarea::getPixelHeight() const
{
    return getPixelTop() - getPixelBottom() + 1;
}

bool Viewarea::isFullWindow() const
{
    UInt32 w, h;
    windowSize(w, h);
    // Pixels are compared, not fields: in an 800 pixel wide window a right edge of 1 and one of
    // 799 both count as full.
    return getPixelLeft() == 0 && getPixelBottom() == 0 && getPixelRight() == static_cast<Int32>(w) - 1 &&
           getPixelTop() == static_cast<Int32>(h) - 1;
}

} // namespace OSG
