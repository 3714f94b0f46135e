#include "OSGDepthClearBackground.h"

#include "OSGLog.h"

namespace OSG
{

DepthClearBackground::DepthClearBackground() = default;

DepthClearBackground::DepthClearBackground(const DepthClearBackground& source) : Inherited(source) {}

DepthClearBackground::~DepthClearBackground() = default;

void DepthClearBackground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void DepthClearBackground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump DepthClearBackground NI" << std::endl;
}

void DepthClearBackground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
