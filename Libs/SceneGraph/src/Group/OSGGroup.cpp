#include "OSGGroup.h"

#include "OSGLog.h"

namespace OSG
{

Group::Group() = default;

Group::Group(const Group& source) : Inherited(source) {}

Group::~Group() = default;

void Group::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Group::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Group NI" << std::endl;
}

void Group::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
