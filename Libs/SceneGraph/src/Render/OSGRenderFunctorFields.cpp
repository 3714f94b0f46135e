/*
 * Defines the field types that hold render and destroyed callbacks.
 */
#include "OSGRenderFunctorFields.h"

namespace OSG
{

OSG_DEFINE_VALUE_FIELD_TYPES(RenderFunctorCallback, 0, RenderFunctorCallback)
OSG_DEFINE_VALUE_FIELD_TYPES(DestroyedFunctorCallback, 0, DestroyedFunctorCallback)

} // namespace OSG
