/*
 * Defines construction and destruction for a core without added behaviour.
 */
#include "OSGGroup.h"

namespace OSG
{

Group::Group() = default;

Group::Group(const Group& source) : Inherited(source) {}

Group::~Group() = default;

} // namespace OSG
