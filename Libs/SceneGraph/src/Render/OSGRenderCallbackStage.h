// A stage with draw callbacks run before and after its partition is drawn (handing
// them to the partition is the renderer's).
#pragma once

#include "OSGRenderCallbackStageBase.h"

namespace OSG
{

class RenderPartition;

class OSG_SYSTEM_DLLMAPPING RenderCallbackStage : public RenderCallbackStageBase
{
  public:
    typedef RenderCallbackStageBase Inherited;

    void addPreRenderFunctor(RenderFunctor func, const std::string& createSymbol = std::string());
    void addPostRenderFunctor(RenderFunctor func, const std::string& createSymbol = std::string());
    void clearPreRenderFunctors();
    void clearPostRenderFunctors();

    // Hands the pre- and post-render callbacks to the partition the stage draws into.
    void addCallbacks(RenderPartition* partition);

  protected:
    friend class FieldContainer;
    friend class RenderCallbackStageBase;

    RenderCallbackStage();
    RenderCallbackStage(const RenderCallbackStage& source);
    ~RenderCallbackStage() override;
};

} // namespace OSG
