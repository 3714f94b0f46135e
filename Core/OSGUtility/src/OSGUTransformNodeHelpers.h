#pragma once
// The transform core of a node. Finding or inserting the transform node that moves a node is in
// OSGUTransformNodeInsertion.h (library OSGUtilityModel), as it edits through the scene model.

#include "OSGNode.h"
#include "OSGTransform.h"

namespace OSGU {

// The node's core as a transform; null for a null node or another core.
OSG::TransformRecPtr getTransformCore(OSG::NodeRecPtr node);

} // namespace OSGU
