// A group that shows one of its children (its choice), all of them (ALL) or none
// (NONE). Rendering, intersection and the bounding volume see only what it shows.
#pragma once

#include "OSGSwitchBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Switch : public SwitchBase
{
  public:
    typedef SwitchBase Inherited;

    static constexpr Int32 NONE = -1;
    static constexpr Int32 ALL  = -2;

    // Whether child `index` is shown with the current choice.
    bool isChildInVolume(UInt32 index) const override;

  protected:
    friend class FieldContainer;
    friend class SwitchBase;

    Switch();
    Switch(const Switch& source);
    ~Switch() override;

    BitVector getVolumeFieldMask() const override { return ChoiceFieldMask; }
};

} // namespace OSG
