// A group core that records in timeStamp the wall-clock time (milliseconds since
// 1970-01-01 UTC) of the last render traversal that entered it; otherwise a plain group.
#pragma once

#include "OSGAction.h"
#include "OSGLastVisibleTimeTrackingGroupBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING LastVisibleTimeTrackingGroup : public LastVisibleTimeTrackingGroupBase
{
  public:
    typedef LastVisibleTimeTrackingGroupBase Inherited;

    // Milliseconds since 1970-01-01 00:00 UTC.
    typedef UInt64 (*Clock)();

    // The wall clock (system time, not monotonic).
    static UInt64 systemClock();
    // Test hook: the clock read from now on; null brings back the system clock.
    static void setClock(Clock clock);

    // Stamps the core with the current time; the children are traversed as usual.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

  protected:
    friend class FieldContainer;
    friend class LastVisibleTimeTrackingGroupBase;

    // A new core carries its creation time; a copy carries its source's stamp.
    LastVisibleTimeTrackingGroup();
    LastVisibleTimeTrackingGroup(const LastVisibleTimeTrackingGroup& source);
    ~LastVisibleTimeTrackingGroup() override;

    // Writes the current time into timeStamp (a recorded field change).
    void updateTimeStampToNow();
};

} // namespace OSG
