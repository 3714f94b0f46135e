#include "OSGMultiDisplayWindow.h"

#include "OSGLog.h"

namespace OSG
{

MultiDisplayWindow::MultiDisplayWindow() = default;

MultiDisplayWindow::MultiDisplayWindow(const MultiDisplayWindow& source) : Inherited(source) {}

MultiDisplayWindow::~MultiDisplayWindow() = default;

void MultiDisplayWindow::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void MultiDisplayWindow::dump(UInt32, const BitVector) const
{
    SLOG << "Dump MultiDisplayWindow NI" << std::endl;
}

void MultiDisplayWindow::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
