#include "OSGBackground.h"

#include "OSGLog.h"

namespace OSG
{

Background::Background() = default;

Background::Background(const Background& source) : Inherited(source) {}

Background::~Background() = default;

void Background::clear(DrawEnv*) {}

void Background::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Background::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Background NI" << std::endl;
}

void Background::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
