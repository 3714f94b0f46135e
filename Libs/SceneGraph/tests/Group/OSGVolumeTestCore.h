// Test node core whose volume is a box, like geometry's.
#pragma once

#include "OSGVolumeTestCoreBase.h"

namespace OSG
{

class VolumeTestCore : public VolumeTestCoreBase
{
  public:
    typedef VolumeTestCoreBase Inherited;

    void adjustVolume(Volume& volume) override;

  protected:
    friend class FieldContainer;
    friend class VolumeTestCoreBase;

    VolumeTestCore() = default;
    VolumeTestCore(const VolumeTestCore& source) : Inherited(source) {}
    ~VolumeTestCore() override = default;

    void onFieldsEdited(ConstFieldMaskArg whichField) override;
};

} // namespace OSG
