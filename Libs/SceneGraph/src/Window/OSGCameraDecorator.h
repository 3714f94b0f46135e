// A camera that changes what another camera, its decoratee, shows (a tile of it, one
// eye of a stereo pair). By default every matrix is the decoratee's (identity without
// one); the decorator's own beacon is not used.
#pragma once

#include "OSGCameraDecoratorBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING CameraDecorator : public CameraDecoratorBase
{
  public:
    typedef CameraDecoratorBase Inherited;

    void  getProjection(Matrix& result, UInt32 width, UInt32 height) override;
    void  getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height) override;
    void  getViewing(Matrix& result, UInt32 width, UInt32 height) override;
    Vec2u tileGetFullSize() const override;
    Vec4f tileGetRegion() const override;

  protected:
    friend class FieldContainer;
    friend class CameraDecoratorBase;

    CameraDecorator();
    CameraDecorator(const CameraDecorator& source);
    ~CameraDecorator() override;
};

} // namespace OSG
