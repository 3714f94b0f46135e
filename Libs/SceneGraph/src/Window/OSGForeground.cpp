/*
 * Gives the base foreground a draw that adds nothing to the picture.
 */
#include "OSGForeground.h"

namespace OSG
{

Foreground::Foreground() = default;

Foreground::Foreground(const Foreground& source) : Inherited(source) {}

Foreground::~Foreground() = default;

void Foreground::draw(DrawEnv*) {}

} // namespace OSG
