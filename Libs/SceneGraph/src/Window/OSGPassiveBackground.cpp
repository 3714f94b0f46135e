#include "OSGPassiveBackground.h"

#include "OSGLog.h"

namespace OSG
{

PassiveBackground::PassiveBackground() = default;

PassiveBackground::PassiveBackground(const PassiveBackground& source) : Inherited(source) {}

PassiveBackground::~PassiveBackground() = default;

void PassiveBackground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PassiveBackground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump PassiveBackground NI" << std::endl;
}

void PassiveBackground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
