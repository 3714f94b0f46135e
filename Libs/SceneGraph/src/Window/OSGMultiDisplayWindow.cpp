/*
 * Construction and destruction add nothing to what the base class does.
 */
#include "OSGMultiDisplayWindow.h"

namespace OSG
{

MultiDisplayWindow::MultiDisplayWindow() = default;

MultiDisplayWindow::MultiDisplayWindow(const MultiDisplayWindow& source) : Inherited(source) {}

MultiDisplayWindow::~MultiDisplayWindow() = default;

} // namespace OSG
