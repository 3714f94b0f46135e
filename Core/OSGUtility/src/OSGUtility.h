#pragma once
// The scene-graph utilities: free functions of namespace OSGU on the scene graph. One header per
// topic; this one brings them all.

#include "OSGUGeometryData.h"
#include "OSGUGeometryMakers.h"
#include "OSGULightCollection.h"
#include "OSGULogRedirection.h"
#include "OSGUMatrixHelpers.h"
#include "OSGUNodeHelpers.h"
#include "OSGUPolylineMakers.h"
#include "OSGUSharedObjectRegistration.h"
#include "OSGUTransformNodeHelpers.h"
