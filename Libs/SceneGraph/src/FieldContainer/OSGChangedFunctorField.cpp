/*
 * Defines and registers the callback's data type and both field types.
 */
#include "OSGChangedFunctorField.h"

namespace OSG
{

OSG_DEFINE_VALUE_FIELD_TYPES(ChangedFunctorCallback, 0, ChangedFunctorCallback)

} // namespace OSG
