// Shows one tile of the image the decoratee makes at the full size: the region
// (left, bottom) to (right, top), in fractions of the full image, is stretched over the
// viewport. Regions may reach past 1 (the last tiles of a screenshot).
#pragma once

#include "OSGCameraDecorator.h"
#include "OSGTileCameraDecoratorBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TileCameraDecorator : public TileCameraDecoratorBase
{
  public:
    typedef TileCameraDecoratorBase Inherited;

    void setSize(Real32 left, Real32 bottom, Real32 right, Real32 top);
    void setFullSize(UInt32 width, UInt32 height);

    // The decoratee's matrices at the full size (the viewport's size while it is 0);
    // the projection is then narrowed to the region (unchanged for an empty region).
    void  getProjection(Matrix& result, UInt32 width, UInt32 height) override;
    void  getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height) override;
    void  getViewing(Matrix& result, UInt32 width, UInt32 height) override;
    Vec2u tileGetFullSize() const override;
    Vec4f tileGetRegion() const override;

  protected:
    friend class FieldContainer;
    friend class TileCameraDecoratorBase;

    TileCameraDecorator();
    TileCameraDecorator(const TileCameraDecorator& source);
    ~TileCameraDecorator() override;

  private:
    UInt32 fullWidthFor(UInt32 width) const { return getFullWidth() != 0 ? getFullWidth() : width; }
    UInt32 fullHeightFor(UInt32 height) const { return getFullHeight() != 0 ? getFullHeight() : height; }
};

} // namespace OSG
