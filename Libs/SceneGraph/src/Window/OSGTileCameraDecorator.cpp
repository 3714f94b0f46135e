/*
 * Asks the base for its matrices at the full image size instead of the tile's, then scales and
 * shifts only the projection so that the region fills the viewport.
 */
#include "OSGTileCameraDecorator.h"

namespace OSG
{

TileCameraDecorator::TileCameraDecorator() = default;

TileCameraDecorator::TileCameraDecorator(const TileCameraDecorator& source) : Inherited(source) {}

TileCameraDecorator::~TileCameraDecorator() = default;

void TileCameraDecorator::setSize(Real32 left, Real32 bottom, Real32 right, Real32 top)
{
    setLeft(left);
    setBottom(bottom);
    setRight(right);
    setTop(top);
}

void TileCameraDecorator::setFullSize(UInt32 width, UInt32 height)
{
    setFullWidth(width);
    setFullHeight(height);
}

void TileCameraDecorator::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    Inherited::getProjection(result, fullWidthFor(width), fullHeightFor(height));

    const Real32 l = getLeft(), r = getRight(), b = getBottom(), t = getTop();
    // Written as negated comparisons so that NaN edges also leave the projection unchanged, and
    // the divisions below never see a zero extent.
    if(!(r > l) || !(t > b))
        return;
    // Maps the region's normalised device coordinates [2l - 1, 2r - 1] onto [-1, 1]
    // (and likewise in y), applied after the projection.
    Matrix tile(1.f / (r - l), 0.f, 0.f, (1.f - l - r) / (r - l), 0.f, 1.f / (t - b), 0.f, (1.f - b - t) / (t - b), 0.f,
                0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f);
    // For l = 0.5 and r = 1 the x scale is 2 and the shift -1, so 0 goes to -1 and 1 stays at 1.
    result.multLeft(tile);
}

void TileCameraDecorator::getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height)
{
    Inherited::getProjectionTranslation(result, fullWidthFor(width), fullHeightFor(height));
}

void TileCameraDecorator::getViewing(Matrix& result, UInt32 width, UInt32 height)
{
    Inherited::getViewing(result, fullWidthFor(width), fullHeightFor(height));
}

Vec2u TileCameraDecorator::tileGetFullSize() const
{
    // The raw fields: a size of 0 is not replaced by the viewport's here.
    return Vec2u(getFullWidth(), getFullHeight());
}

Vec4f TileCameraDecorator::tileGetRegion() const
{
    // The order is left, right, bottom, top, unlike the arguments of setSize.
    return Vec4f(getLeft(), getRight(), getBottom(), getTop());
}

} // namespace OSG
