// Test type with one field of every kind; counts and records its changed() calls.
#pragma once

#include "OSGKindsTestContainerBase.h"

#include <vector>

namespace OSG
{

class KindsTestContainer : public KindsTestContainerBase
{
  public:
    typedef KindsTestContainerBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    static void initMethod(InitPhase ePhase);

    // Masks seen by changed(), in order.
    std::vector<BitVector> _changedMasks;
    // Called from changed() when set (to edit again inside changed()).
    std::function<void(KindsTestContainer*)> _onChanged;

    Int32 getHiddenForTest() const { return getHidden(); }

    static std::vector<UInt32> _initPhases;

  protected:
    friend class FieldContainer;
    friend class KindsTestContainerBase;

    KindsTestContainer();
    KindsTestContainer(const KindsTestContainer& source);
    ~KindsTestContainer() override;
};

} // namespace OSG
