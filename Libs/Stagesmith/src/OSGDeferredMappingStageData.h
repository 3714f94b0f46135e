// What a deferred-mapping stage builds for one viewport (and render action): the G-buffer
// with its black background, the states, programs and light chunks of the shading passes
// and the additive blending of the light passes. It also keeps which of the stage's
// fields changed since it was last brought up to date, so that every viewport follows
// every change and a new one is built in full.
#pragma once

#include "OSGDeferredMappingStageDataBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING DeferredMappingStageData : public DeferredMappingStageDataBase
{
  public:
    typedef DeferredMappingStageDataBase Inherited;

    // The stage's changed-field masks since the last take; all bits for new data.
    void      addStageChanges(BitVector changes) { _stageChanges |= changes; }
    BitVector takeStageChanges();

  protected:
    friend class FieldContainer;
    friend class DeferredMappingStageDataBase;

    DeferredMappingStageData();
    DeferredMappingStageData(const DeferredMappingStageData& source);
    ~DeferredMappingStageData() override;

  private:
    BitVector _stageChanges = ~BitVector(0);
};

} // namespace OSG
