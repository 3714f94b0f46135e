#include "OSGForeground.h"

#include "OSGLog.h"

namespace OSG
{

Foreground::Foreground() = default;

Foreground::Foreground(const Foreground& source) : Inherited(source) {}

Foreground::~Foreground() = default;

void Foreground::draw(DrawEnv*) {}

void Foreground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Foreground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Foreground NI" << std::endl;
}

void Foreground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
