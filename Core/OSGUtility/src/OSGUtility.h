#pragma once
// The scene-graph utilities: free functions of namespace OSGU on the scene graph. One header per
// topic; this one brings them all.

#include "OSGULogRedirection.h"
#include "OSGUMatrixHelpers.h"
#include "OSGUNodeHelpers.h"
#include "OSGUSharedObjectRegistration.h"
