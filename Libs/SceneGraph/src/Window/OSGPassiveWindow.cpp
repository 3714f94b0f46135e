/*
 * Leaves making, binding and swapping the context to the host, and passes init and terminate on to
 * the base class.
 */
#include "OSGPassiveWindow.h"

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
    // The handle is already null when terminate runs, so getContext no longer returns the old one.
    if(context == nullptr)
        terminate();
}

} // namespace OSG
