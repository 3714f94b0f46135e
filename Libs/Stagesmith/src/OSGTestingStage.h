// A stage that opens one partition for its subtree, set up from the viewport being
// rendered (camera, viewport area, window, background) with its own foregrounds, and lets
// the ordinary traversal draw the children into it; the partition ends when the
// traversal leaves the node. The default partition is left alone.
#pragma once

#include "OSGAction.h"
#include "OSGStagesmithDef.h"
#include "OSGTestingStageBase.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING TestingStage : public TestingStageBase
{
  public:
    typedef TestingStageBase Inherited;

    // Push the partition (Continue: the children are traversed into it) and pop it.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class TestingStageBase;

    TestingStage();
    TestingStage(const TestingStage& source);
    ~TestingStage() override;
};

} // namespace OSG
