/*
 * Supplies construction and destruction, with copying left to the base class.
 */
#include "OSGMaterialGroup.h"

namespace OSG
{

MaterialGroup::MaterialGroup() = default;

MaterialGroup::MaterialGroup(const MaterialGroup& source) : Inherited(source) {}

MaterialGroup::~MaterialGroup() = default;

} // namespace OSG
