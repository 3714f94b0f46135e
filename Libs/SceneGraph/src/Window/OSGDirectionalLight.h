// A light from a direction (towards the light, in the beacon's frame), infinitely far
// away: parallel rays, no attenuation.
#pragma once

#include "OSGDirectionalLightBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING DirectionalLight : public DirectionalLightBase
{
  public:
    typedef DirectionalLightBase Inherited;

  protected:
    friend class FieldContainer;
    friend class DirectionalLightBase;

    DirectionalLight();
    DirectionalLight(const DirectionalLight& source);
    ~DirectionalLight() override;
};

} // namespace OSG
