// The C++ base of Stage: Group with the stage mix-ins. Stage's fields continue Group's
// ids: updateMode and requestRun (validation), destroyedFunctors (traversal data), then
// its own.
#pragma once

#include "OSGGroup.h"
#include "OSGStageHandlerMixin.h"
#include "OSGTraversalDataHandlerMixin.h"
#include "OSGTraversalValidationHandlerMixin.h"

namespace OSG
{

typedef StageHandlerMixin<TraversalDataHandlerMixin<TraversalValidationHandlerMixin<Group>>> StageParent;

} // namespace OSG
