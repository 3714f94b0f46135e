#include "OSGShadowStage.h"

#include "OSGLog.h"

namespace OSG
{

ShadowStage::ShadowStage() = default;

ShadowStage::ShadowStage(const ShadowStage& source) : Inherited(source) {}

ShadowStage::~ShadowStage() = default;

void ShadowStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ShadowStage::dump(UInt32, const BitVector) const
{
    SLOG << "Dump ShadowStage NI" << std::endl;
}

void ShadowStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
