/*
 * Keeps count of what a frame has used and refuses work that would go past a limit. A frame begins
 * with startFrame, which zeroes the counters; callers then charge amounts or target lists before
 * doing the work, and a refusal leaves the counters as they were and logs a warning. Render
 * targets are remembered by address, so a later charge in the same frame leaves them out. Their
 * limit is worked out from the window's pixels, while the other kinds have fixed limits.
 */
#include "OSGFrameBudget.h"

#include "Format.h"
#include "MachineMemory.h"
#include "OSGFieldBounds.h"
#include "OSGLog.h"

#include <algorithm>
#include <string>

namespace OSG
{

namespace
{
// Bytes in MiB from one MiB on.
std::string budgetAmountText(FrameBudget::Kind kind, UInt64 amount)
{
    // Adding half a MiB before the shift rounds to the nearest: 1572864 bytes (1.5 MiB) gives 2
    // MiB. Smaller amounts are printed as plain numbers.
    if(kind == FrameBudget::TargetBytes && amount >= (UInt64(1) << 20))
        return std::to_string((amount + (UInt64(1) << 19)) >> 20) + " MiB";
    return std::to_string(amount);
}
} // namespace

// The TargetBytes entry of the limits stays 0, because getFrameLimit computes that budget instead
// of reading it.
FrameBudget::FrameBudget()
    : _targetBytesPerPixel(DefaultTargetBytesPerPixel),
      _minTargetBytes(getMemoryTiedTargetBytes()), _limits{}, _spent{}, _framePixels(0)
{
    _limits[Programs]   = DefaultPrograms;
    _limits[Passes]     = DefaultPasses;
    _limits[TextPixels] = DefaultTextPixels;
}

UInt64 FrameBudget::getMemoryTiedTargetBytes()
{
    return ::Util::machineMemoryBytes() / 2;
}

UInt64 FrameBudget::getLimit(Kind kind) const
{
    return kind < KindCount ? _limits[kind] : 0;
}

void FrameBudget::setLimit(Kind kind, UInt64 limit)
{
    if(kind < KindCount && kind != TargetBytes)
        _limits[kind] = limit;
}

// For 1920 x 1080 pixels at 320 bytes each this is 663552000 bytes, unless the minimum is larger.
// With no pixels set the minimum alone applies.
UInt64 FrameBudget::getFrameLimit(Kind kind) const
{
    if(kind != TargetBytes)
        return getLimit(kind);
    // Saturating: a forged window size must not wrap the budget to a small number.
    const UInt64 perPixel = _framePixels != 0 && _targetBytesPerPixel > ~UInt64(0) / _framePixels
                                ? ~UInt64(0)
                                : _framePixels * _targetBytesPerPixel;
    return std::max(perPixel, _minTargetBytes);
}

void FrameBudget::startFrame()
{
    std::fill(std::begin(_spent), std::end(_spent), UInt64(0));
    _charged.clear();
    _programDrawSeconds.clear();
    _drawSeconds  = 0;
    _buildSeconds = 0;
    ++_frameSerial;
}

double FrameBudget::addDrawSeconds(const void* program, double seconds)
{
    _drawSeconds += seconds;
    // A program seen for the first time in the frame starts at 0, so the result is its running
    // total including this call.
    return _programDrawSeconds[program] += seconds;
}

bool FrameBudget::fitsSeconds(const FieldContainer* who, const char* what, double spent, double limit,
                              const std::string& name) const
{
    if(spent <= limit)
        return true;
    const std::string seconds = ::Util::formatSeconds(limit);
    warnOncePer(who, std::string("FrameBudget.") + what,
                "FrameBudget: the " + (name.empty() ? describeContainerForLog(who) : name) +
                    " is skipped in this frame: the frame spent " + "more than its " + seconds + " s on " + what + ".");
    return false;
}

const Char8* FrameBudget::getKindName(Kind kind)
{
    switch(kind)
    {
    case TargetBytes:
        return "bytes of render targets";
    case Programs:
        return "shader programs built";
    case Passes:
        return "passes drawn";
    case TextPixels:
        return "pixels of foreground text";
    default:
        return "work";
    }
}

bool FrameBudget::charge(const FieldContainer* who, Kind kind, UInt64 amount)
{
    // A kind outside the table has no budget and is let through without being counted.
    if(kind >= KindCount)
        return true;
    const UInt64 limit = getFrameLimit(kind);
    // Subtracting from the limit avoids a sum that could wrap. With a limit of 64 and 60 spent, an
    // amount of 4 passes (60 > 60 is false) and 5 is refused (60 > 59).
    if(amount > limit || _spent[kind] > limit - amount)
    {
        tellSkipped(who, kind);
        return false;
    }
    _spent[kind] += amount;
    return true;
}

bool FrameBudget::chargeTargets(const FieldContainer* who, const void* const* targets, const UInt64* amounts,
                                UInt32 count)
{
    UInt64 total = 0;
    for(UInt32 i = 0; i < count; ++i)
    {
        if(targets[i] == nullptr || isCharged(targets[i]))
            continue;
        // Saturating: any sum past the budget is refused alike.
        total = amounts[i] > ~UInt64(0) - total ? ~UInt64(0) : total + amounts[i];
    }
    // A total of 0 means there is nothing new to pay for. Targets are marked as charged after this
    // test, so a refused group stays unmarked and is counted again at the next attempt.
    if(total != 0 && !charge(who, TargetBytes, total))
        return false;
    for(UInt32 i = 0; i < count; ++i)
    {
        if(targets[i] != nullptr)
            _charged.insert(targets[i]);
    }
    return true;
}

void FrameBudget::tellSkipped(const FieldContainer* who, Kind kind) const
{
    const UInt64 limit = getFrameLimit(kind);
    warnOncePer(who, std::string("FrameBudget.") + getKindName(kind),
                "FrameBudget: the " + describeContainerForLog(who) +
                    " is skipped in this frame: it does not fit the frame's budget of " +
                    budgetAmountText(kind, limit) + " " + getKindName(kind) + ".");
}

} // namespace OSG
