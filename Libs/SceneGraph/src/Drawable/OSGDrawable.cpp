/*
 * Defaulted construction and destruction; copying hands the source to the base.
 */
#include "OSGDrawable.h"

namespace OSG
{

Drawable::Drawable() = default;

Drawable::Drawable(const Drawable& source) : Inherited(source) {}

Drawable::~Drawable() = default;

} // namespace OSG
