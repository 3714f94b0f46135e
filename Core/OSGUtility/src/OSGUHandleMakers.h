#pragma once
// Geometry of manipulator handles: a ring to turn about an axis, curved arrows to turn and straight
// double arrows to move. Each returns a new subtree that nothing else holds.

#include "OSGNode.h"

namespace OSGU {

// A ring (part of a torus) about the z axis of the radius and tube radius `halfThickness`, from +x
// through `sweep` radians, with `segments` steps along it and `rings` around the tube; the flags cap
// the start and the end of a partial ring.
OSG::NodeTransitPtr makeHandleGeo(OSG::Real32 radius, OSG::Real32 halfThickness, OSG::UInt16 segments,
                                  OSG::UInt16 rings, OSG::Real32 sweep, bool startCap, bool endCap);

// `count` curved arrows about the z axis on the circle of radius `size`, of the thickness.
OSG::NodeTransitPtr makeRotationHandles(OSG::Real32 size, OSG::Real32 thickness, OSG::UInt16 segments,
                                        OSG::UInt32 count);

// A double arrow along y of the length `size` and head radius `thickness`; centred, it spans
// -size / 2 to size / 2, otherwise 0 to size.
OSG::NodeTransitPtr makeTranslationHandles(OSG::Real32 size, OSG::Real32 thickness, OSG::UInt16 segments,
                                           bool centred = true);

} // namespace OSGU
