#pragma once
// Renderable geometry along a polyline: a flat ribbon oriented by normals, and a tube whose rings
// are mitred at every point (each ring is the previous one carried along the segment onto the plane
// that bisects the bend). Both are coloured per point. Each returns a new node holding the new
// geometry, or null.

#include "OSGColor.h"
#include "OSGNode.h"
#include "OSGVector.h"

#include <vector>

namespace OSGU {

// A band of `width` along the points. Colours and normals are taken per point when there are at
// least as many as points, else the first serves every point. Null for fewer than two points, and
// (logged) for an empty colour or normal list.
OSG::NodeTransitPtr makeRibbon(const std::vector<OSG::Pnt3f>& points, const std::vector<OSG::Color3f>& colors,
                               const std::vector<OSG::Vec3f>& normals, OSG::Real32 width);

// A tube of `radius` with `sides` vertices per ring. Colours are per point when there are at least
// as many as points; otherwise the first colour, if any, is the material's diffuse colour. Null for
// fewer than two points, and (logged) for no sides or a polyline whose rings cannot be carried on
// (it turns back on itself exactly, or has a zero-length segment).
OSG::NodeTransitPtr makeTube(const std::vector<OSG::Pnt3f>& points, const std::vector<OSG::Color3f>& colors,
                             OSG::Real32 radius, OSG::UInt32 sides);

} // namespace OSGU
