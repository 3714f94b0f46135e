/*
 * Stamps a group core with the current time on each render entry, and once when it is constructed
 * other than by copying. Each stamp goes through updateTimeStampToNow, which reads one clock
 * shared by all cores, so replacing that clock affects them all at once.
 */
#include "OSGLastVisibleTimeTrackingGroup.h"

#include "OSGLog.h"

#include <chrono>

namespace OSG
{

namespace
{
// Never null: it starts at systemClock and setClock turns a null into systemClock, so
// updateTimeStampToNow can call it unchecked. Access to it is not synchronized.
LastVisibleTimeTrackingGroup::Clock currentClock = &LastVisibleTimeTrackingGroup::systemClock;
} // namespace

UInt64 LastVisibleTimeTrackingGroup::systemClock()
{
    // Whole milliseconds, truncated toward zero.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void LastVisibleTimeTrackingGroup::setClock(Clock clock)
{
    currentClock = clock != nullptr ? clock : &LastVisibleTimeTrackingGroup::systemClock;
}

LastVisibleTimeTrackingGroup::LastVisibleTimeTrackingGroup() : Inherited()
{
    updateTimeStampToNow();
}

LastVisibleTimeTrackingGroup::LastVisibleTimeTrackingGroup(const LastVisibleTimeTrackingGroup& source)
    : Inherited(source)
{}

LastVisibleTimeTrackingGroup::~LastVisibleTimeTrackingGroup() = default;

void LastVisibleTimeTrackingGroup::updateTimeStampToNow()
{
    setTimeStamp(currentClock());
}

Action::ResultE LastVisibleTimeTrackingGroup::renderEnter(Action*)
{
    updateTimeStampToNow();
    return Action::Continue;
}

Action::ResultE LastVisibleTimeTrackingGroup::renderLeave(Action*)
{
    return Action::Continue;
}

void LastVisibleTimeTrackingGroup::dump(UInt32 uiIndent, const BitVector bvFlags) const
{
    Inherited::dump(uiIndent, bvFlags);
    SLOG << "Dump LastVisibleTimeTrackingGroup NI" << std::endl;
}

} // namespace OSG
