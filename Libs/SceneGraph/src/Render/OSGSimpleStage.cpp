#include "OSGSimpleStage.h"

#include "OSGLog.h"

namespace OSG
{

SimpleStage::SimpleStage() = default;

SimpleStage::SimpleStage(const SimpleStage& source) : Inherited(source) {}

SimpleStage::~SimpleStage() = default;

void SimpleStage::setSize(Real32 left, Real32 bottom, Real32 right, Real32 top)
{
    setLeft(left);
    setBottom(bottom);
    setRight(right);
    setTop(top);
}

void SimpleStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void SimpleStage::dump(UInt32, const BitVector) const
{
    SLOG << "Dump SimpleStage NI" << std::endl;
}

void SimpleStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
