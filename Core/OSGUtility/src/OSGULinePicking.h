#pragma once
// Picking: where a line first meets the geometry of a subtree.

#include "OSGLine.h"
#include "OSGNode.h"

namespace OSGU {

// Intersects the line (given in the frame of `root`'s parent) with the subtree. On a hit, stores
// the nearest hit point and, when asked for, the hit normal brought into the same frame as the line
// by the transformations between `root` and the hit node (not normalised, so a scaled transform
// scales it). False, with the outputs unchanged, for a null root or a miss.
bool intersectLine(OSG::Pnt3f& hitPoint, OSG::Line& line, OSG::NodeRecPtr root, OSG::Vec3f* hitNormal = nullptr);

} // namespace OSGU
