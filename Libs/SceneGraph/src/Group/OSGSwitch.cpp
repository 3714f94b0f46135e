/*
 * Decides which children count under the current choice.
 */
#include "OSGSwitch.h"

namespace OSG
{

Switch::Switch() = default;

Switch::Switch(const Switch& source) : Inherited(source) {}

Switch::~Switch() = default;

bool Switch::isChildInVolume(UInt32 index) const
{
    const Int32 choice = getChoice();
    // NONE fails the sign test before the cast could turn -1 into a huge index.
    return choice == ALL || (choice >= 0 && static_cast<UInt32>(choice) == index);
}

} // namespace OSG
