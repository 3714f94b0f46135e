// A test light engine: it records each hook call (enter/leave) with the light, and on
// enter pushes a partition of its own, as a shadow-map engine would.
#pragma once

#include "OSGProbeLightEngineBase.h"

#include <string>
#include <vector>

namespace OSG
{

class ProbeLightEngine : public ProbeLightEngineBase
{
  public:
    typedef ProbeLightEngineBase Inherited;

    static std::vector<std::string> calls;

    ActionBase::ResultE runOnEnter(Light* pLight, RenderAction* pAction) override;
    ActionBase::ResultE runOnLeave(Light* pLight, RenderAction* pAction) override;

  protected:
    friend class FieldContainer;
    friend class ProbeLightEngineBase;

    ProbeLightEngine() = default;
    ProbeLightEngine(const ProbeLightEngine& source) : Inherited(source) {}
    ~ProbeLightEngine() override = default;
};

} // namespace OSG
