// One eye of a stereo pair: the eye sits half the eye separation left or right of the
// decoratee's position, and its frustum is sheared so that both eyes' images meet at
// the zero-parallax distance. The eye offset is the projection translation.
// Only perspective decoratees are sheared; others keep their projection.
#pragma once

#include "OSGCameraDecorator.h"
#include "OSGShearedStereoCameraDecoratorBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShearedStereoCameraDecorator : public ShearedStereoCameraDecoratorBase
{
  public:
    typedef ShearedStereoCameraDecoratorBase Inherited;

    void getProjection(Matrix& result, UInt32 width, UInt32 height) override;
    void getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height) override;

  protected:
    friend class FieldContainer;
    friend class ShearedStereoCameraDecoratorBase;

    ShearedStereoCameraDecorator();
    ShearedStereoCameraDecorator(const ShearedStereoCameraDecorator& source);
    ~ShearedStereoCameraDecorator() override;

  private:
    // The eye's offset along the camera's x axis (negative for the left eye).
    Real32 eyeOffset() const { return (getLeftEye() ? -0.5f : 0.5f) * getEyeSeparation(); }
};

} // namespace OSG
