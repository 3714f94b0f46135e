/*
 * Stores each changed() mask and each initMethod() phase for the tests to read, and passes both
 * calls on to the parent class: initMethod() before recording, changed() after recording and
 * running the optional hook.
 */
#include "OSGKindsTestContainer.h"

namespace OSG
{

std::vector<UInt32> KindsTestContainer::_initPhases;

KindsTestContainer::KindsTestContainer() = default;

// Only the base is copied, so a copy starts with an empty mask record and no hook.
KindsTestContainer::KindsTestContainer(const KindsTestContainer& source) : Inherited(source) {}

KindsTestContainer::~KindsTestContainer() = default;

void KindsTestContainer::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    _changedMasks.push_back(whichField);
    if(_onChanged)
        _onChanged(this);
    Inherited::changed(whichField, origin, details);
}

void KindsTestContainer::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    _initPhases.push_back(static_cast<UInt32>(ePhase));
}

} // namespace OSG
