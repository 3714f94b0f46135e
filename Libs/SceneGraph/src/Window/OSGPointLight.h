// A light at a point (in the beacon's frame) that shines in all directions, attenuated
// with distance.
#pragma once

#include "OSGPointLightBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PointLight : public PointLightBase
{
  public:
    typedef PointLightBase Inherited;

  protected:
    friend class FieldContainer;
    friend class PointLightBase;

    PointLight();
    PointLight(const PointLight& source);
    ~PointLight() override;
};

} // namespace OSG
