// Test type deriving from KindsTestContainer without changed, dump or initMethod of its
// own: its generated base passes them on to KindsTestContainer.
#pragma once

#include "OSGKindsTestChildBase.h"

namespace OSG
{

class KindsTestChild : public KindsTestChildBase
{
  public:
    typedef KindsTestChildBase Inherited;

  protected:
    friend class FieldContainer;
    friend class KindsTestChildBase;

    KindsTestChild() = default;
    KindsTestChild(const KindsTestChild& source) : Inherited(source) {}
    ~KindsTestChild() override = default;
};

} // namespace OSG
