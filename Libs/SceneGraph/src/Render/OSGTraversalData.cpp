#include "OSGTraversalData.h"

#include "OSGLog.h"

namespace OSG
{

TraversalData::TraversalData() = default;

TraversalData::TraversalData(const TraversalData& source) : Inherited(source) {}

TraversalData::~TraversalData() = default;

void TraversalData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void TraversalData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump TraversalData NI" << std::endl;
}

void TraversalData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
