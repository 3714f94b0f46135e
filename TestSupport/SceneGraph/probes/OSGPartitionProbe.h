// A test core: the render action's enter and leave functors of its type call the hooks
// the test sets, so a test can push partitions, groups and drops as a stage would.
#pragma once

#include "OSGPartitionProbeBase.h"
#include "OSGRenderAction.h"

#include <functional>

namespace OSG
{

class PartitionProbe : public PartitionProbeBase
{
  public:
    typedef PartitionProbeBase                                             Inherited;
    typedef std::function<Action::ResultE(PartitionProbe*, RenderAction*)> Hook;

    static Hook enterHook;
    static Hook leaveHook;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class PartitionProbeBase;

    PartitionProbe() = default;
    PartitionProbe(const PartitionProbe& source) : Inherited(source) {}
    ~PartitionProbe() override = default;
};

} // namespace OSG
