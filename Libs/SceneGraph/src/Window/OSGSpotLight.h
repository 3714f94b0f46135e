// A point light limited to a cone: its axis (direction), the cut-off angle (radians;
// also in degrees through the ...Deg accessors) and the exponent of the fall-off.
#pragma once

#include "OSGSpotLightBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SpotLight : public SpotLightBase
{
  public:
    typedef SpotLightBase Inherited;

    const Vec3f& getSpotDirection() const { return getDirection(); }
    void         setSpotDirection(const Vec3f& value) { setDirection(value); }
    Real32       getSpotCutOffDeg() const;
    void         setSpotCutOffDeg(Real32 degrees);

  protected:
    friend class FieldContainer;
    friend class SpotLightBase;

    SpotLight();
    SpotLight(const SpotLight& source);
    ~SpotLight() override;
};

} // namespace OSG
