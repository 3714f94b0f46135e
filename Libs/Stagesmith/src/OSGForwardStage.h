// A stage that renders its subtree in one ordinary pass into a partition of its own, with
// the camera, viewport area and window of the viewport being rendered, into its render
// target (or the window), and switches off the render action's default partition.
#pragma once

#include "OSGAction.h"
#include "OSGForwardStageBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING ForwardStage : public ForwardStageBase
{
  public:
    typedef ForwardStageBase Inherited;

    // Renders the children into the stage's partition and returns Skip; a non-render
    // action gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class ForwardStageBase;

    ForwardStage();
    ForwardStage(const ForwardStage& source);
    ~ForwardStage() override;
};

} // namespace OSG
