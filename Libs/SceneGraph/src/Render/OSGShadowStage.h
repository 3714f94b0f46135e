// Shadow-map settings of a scene as data: map size, mode, smoothness, blending,
// intensity, switches and the light nodes that cast shadows.
#pragma once

#include "OSGShadowStageBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShadowStage : public ShadowStageBase
{
  public:
    typedef ShadowStageBase Inherited;

  protected:
    friend class FieldContainer;
    friend class ShadowStageBase;

    ShadowStage();
    ShadowStage(const ShadowStage& source);
    ~ShadowStage() override;
};

} // namespace OSG
