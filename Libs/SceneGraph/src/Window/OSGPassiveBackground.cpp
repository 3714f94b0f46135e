/*
 * Construction and destruction add nothing, as the class holds no data of its own.
 */
#include "OSGPassiveBackground.h"

namespace OSG
{

PassiveBackground::PassiveBackground() = default;

PassiveBackground::PassiveBackground(const PassiveBackground& source) : Inherited(source) {}

PassiveBackground::~PassiveBackground() = default;

} // namespace OSG
