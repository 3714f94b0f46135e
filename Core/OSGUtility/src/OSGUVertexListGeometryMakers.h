#pragma once
// Geometry nodes made from plain vertex lists: one primitive of the given kind over the positions,
// with per-vertex colours (and normals) when there are enough of them, an unlit or textured
// material, an optional polygon offset and the optional see-through (x-ray) form of the material.
// The node carries the name (when not null). Each returns a new node that nothing else holds.

#include "OSGColor.h"
#include "OSGImage.h"
#include "OSGNode.h"
#include "OSGVector.h"

#include <vector>

namespace OSGU {

// One primitive of `primitiveType` (an OpenGL code) over the indices. Colours and normals are used
// when there are at least as many as positions (the first ones then). An offset bias or factor
// other than 0 offsets filled polygons; a transparency above 0 makes the material transparent.
OSG::NodeTransitPtr makeGeometryNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                     const std::vector<OSG::UInt32>& indices, OSG::UInt8 primitiveType,
                                     OSG::Real32 offsetBias, OSG::Real32 offsetFactor, const char* name, bool xray,
                                     OSG::Real32 transparency,
                                     const std::vector<OSG::Vec3f>& normals = std::vector<OSG::Vec3f>());

// makeGeometryNode with triangles and an opaque material.
OSG::NodeTransitPtr makeTrianglesNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                      const std::vector<OSG::UInt32>& indices, OSG::Real32 offsetBias,
                                      OSG::Real32 offsetFactor, const char* name, bool xray,
                                      const std::vector<OSG::Vec3f>& normals = std::vector<OSG::Vec3f>());

// Lines between positions 0 and 1, 2 and 3, ... of the width (smoothed); null for fewer than two
// positions.
OSG::NodeTransitPtr makeLinesNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                  OSG::Real32 lineWidth, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                  const char* name, bool xray);

// A line strip through the positions, a loop when `closed`; null for fewer than two positions.
OSG::NodeTransitPtr makeLineStripNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                      OSG::Real32 lineWidth, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                      const char* name, bool xray, bool closed);

// Points of the size; null without positions. `displayListCache` false switches the geometry's
// display-list cache off.
OSG::NodeTransitPtr makePointsNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                   OSG::Real32 pointSize, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                   const char* name, bool smooth, bool xray, bool displayListCache);

// Triangles textured with the image (nearest filtering). Null for fewer than three indices, a
// texture-coordinate count other than the position count, or no image.
OSG::NodeTransitPtr makeTexturedTrianglesNode(const std::vector<OSG::Pnt3f>& positions,
                                              const std::vector<OSG::Vec2f>& texCoords, OSG::ImageRecPtr image,
                                              const std::vector<OSG::UInt32>& indices, OSG::Real32 offsetBias,
                                              OSG::Real32 offsetFactor, const char* name, bool xray);

} // namespace OSGU
