#pragma once
// Arrows that mark directions and rotations in a 3D view: a straight arrow (shaft, head and a ball
// at its foot), a coloured one, a double-headed one and a ring of curved arrows. Each returns a new
// subtree that nothing else holds. Resolutions are clamped to 4..64 steps.

#include "OSGColor.h"
#include "OSGNode.h"

namespace OSGU {

// An arrow along y from the origin to (0, length, 0): a shaft of radius |headRadius| / 2 over 0.618
// of the length, a cone head of radius |headRadius| and a ball at the foot. A negative length
// points it down; centred, it spans -|length| / 2 to |length| / 2.
OSG::NodeTransitPtr makeArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred);

// makeArrow under a material group with a simple material of the colour (see-through when `xray`).
OSG::NodeTransitPtr makeColoredArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred,
                                     const OSG::Color3f& color, bool xray);

// An arrow along y with a head of 0.191 |length| at each end, spanning 0 to |length| (centred,
// -|length| / 2 to |length| / 2); the sign of the length is not used.
OSG::NodeTransitPtr makeDoubleArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred);

// `count` (1..64) curved arrows around the z axis on the circle of |radius| in the xy plane,
// running counter-clockwise seen from +z, each a torus arc of thickness `width` (at most the
// radius) with a ball at its start and a cone head at its end, spread evenly with a gap before the
// next one. Null, logged, for a zero radius or when the heads leave no room for the arcs.
OSG::NodeTransitPtr makeCircularArrows(OSG::Real32 radius, OSG::Real32 width, OSG::UInt16 resolution,
                                       OSG::UInt32 count);

} // namespace OSGU
