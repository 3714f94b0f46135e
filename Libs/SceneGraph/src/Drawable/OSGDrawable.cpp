#include "OSGDrawable.h"

namespace OSG
{

Drawable::Drawable() = default;

Drawable::Drawable(const Drawable& source) : Inherited(source) {}

Drawable::~Drawable() = default;

void Drawable::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
