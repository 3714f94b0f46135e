#include "OSGGradientBackground.h"

#include "OSGLog.h"

namespace OSG
{

GradientBackground::GradientBackground() = default;

GradientBackground::GradientBackground(const GradientBackground& source) : Inherited(source) {}

GradientBackground::~GradientBackground() = default;

void GradientBackground::addLine(const Color3f& color, Real32 position)
{
    editMFColor()->push_back(color);
    editMFPosition()->push_back(position);
}

void GradientBackground::clearLines()
{
    editMFColor()->clear();
    editMFPosition()->clear();
}

void GradientBackground::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void GradientBackground::dump(UInt32, const BitVector) const
{
    SLOG << "Dump GradientBackground NI" << std::endl;
}

void GradientBackground::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
