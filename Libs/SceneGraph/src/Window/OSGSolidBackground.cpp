#include "OSGSolidBackground.h"

#include "OSGLog.h"

namespace OSG
{

SolidBackground::SolidBackground() = default;

SolidBackground::SolidBackground(const SolidBackground& source) : Inherited(source) {}

SolidBackground::~SolidBackground() = default;

void SolidBackground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void SolidBackground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump SolidBackground NI" << std::endl;
}

void SolidBackground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
