#include "OSGPassiveWindow.h"

#include "OSGLog.h"

namespace OSG
{

PassiveWindow::PassiveWindow() = default;

PassiveWindow::PassiveWindow(const PassiveWindow& source) : Inherited(source) {}

PassiveWindow::~PassiveWindow() = default;

void PassiveWindow::init(GLInitFunctor oFunc)
{
    Inherited::init(oFunc);
}

void PassiveWindow::activate() {}

void PassiveWindow::deactivate() {}

bool PassiveWindow::swap()
{
    return true;
}

void PassiveWindow::terminate()
{
    Inherited::terminate();
}

void PassiveWindow::setContext(void* context)
{
    _context = context;
    if(context == nullptr)
        terminate();
}

void PassiveWindow::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void PassiveWindow::dump(UInt32, const BitVector) const
{
    SLOG << "Dump PassiveWindow NI" << std::endl;
}

void PassiveWindow::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
