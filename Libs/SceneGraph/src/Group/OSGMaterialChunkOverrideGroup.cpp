/*
 * Supplies just the constructors and destructor; the copy constructor leaves the copying to the
 * base class.
 */
#include "OSGMaterialChunkOverrideGroup.h"

namespace OSG
{

MaterialChunkOverrideGroup::MaterialChunkOverrideGroup() = default;

MaterialChunkOverrideGroup::MaterialChunkOverrideGroup(const MaterialChunkOverrideGroup& source) : Inherited(source) {}

MaterialChunkOverrideGroup::~MaterialChunkOverrideGroup() = default;

} // namespace OSG
