/*
 * Defines construction, copying and destruction, which add nothing to the base class.
 */
#include "OSGTraversalData.h"

namespace OSG
{

TraversalData::TraversalData() = default;

TraversalData::TraversalData(const TraversalData& source) : Inherited(source) {}

TraversalData::~TraversalData() = default;

} // namespace OSG
