// Mix-in of stages for working on the render action's partitions (push, pop, group,
// recurse into the stage's children). The partition operations belong to the
// renderer; this layer of the stage class chain carries them.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGRenderAction.h"

namespace OSG
{

template <class ParentT> class StageHandlerMixin : public ParentT
{
  public:
    typedef ParentT Inherited;

    // The new partition is the action's active one until popPartition; it takes over
    // what `copyOnPush` names from the partition active before (RenderPartition's copy
    // flags; mode 1 state sorting, 3 simple callback).
    void pushPartition(RenderAction* action, UInt32 copyOnPush = RenderPartition::CopyNothing,
                       UInt32 mode = RenderPartition::StateSorting)
    {
        if(action != nullptr)
            action->pushPartition(copyOnPush, mode);
    }
    void popPartition(RenderAction* action)
    {
        if(action != nullptr)
            action->popPartition();
    }
    // Partitions pushed between begin and end run together, in push order.
    void beginPartitionGroup(RenderAction* action)
    {
        if(action != nullptr)
            action->beginPartitionGroup();
    }
    void endPartitionGroup(RenderAction* action)
    {
        if(action != nullptr)
            action->endPartitionGroup();
    }
    // Traverses the children of the node being entered (this stage's node) into the
    // active partition.
    ActionBase::ResultE recurseFromThis(RenderAction* action)
    {
        return action != nullptr ? action->recurseChildren(action->getActNode()) : ActionBase::Continue;
    }

  protected:
    StageHandlerMixin() = default;
    StageHandlerMixin(const StageHandlerMixin& source) : ParentT(source) {}
    ~StageHandlerMixin() override = default;
};

} // namespace OSG
