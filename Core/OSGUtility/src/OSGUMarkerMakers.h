#pragma once
// Marker subtrees for a 3D view: coloured and transparent spheres, a coordinate axis, the red, green
// and blue axes cross, and a text label on one face of a cube. Each returns a new subtree that
// nothing else holds.

#include "OSGColor.h"
#include "OSGNode.h"
#include "OSGVector.h"

#include <string>

namespace OSGU {

// A subdivided icosahedron of the depth and radius under a material group with a simple material
// of the colour (see-through when `xray`).
OSG::NodeTransitPtr makeColoredSphereNode(OSG::UInt16 depth, OSG::Real32 radius, const OSG::Color3f& color, bool xray);

// The sphere's own node (no group above it) with a transparent simple material of the colour;
// its positions are moved by `offset` when a component of it is further than 1e-6 from 0.
OSG::NodeTransitPtr makeTransparentSphereNode(OSG::UInt16 depth, OSG::Real32 radius, const OSG::Color3f& color,
                                              OSG::Real32 transparency, const OSG::Vec3f& offset);

// A coloured arrow from the origin along the axis (0 = x red, 1 = y green, 2 = z blue) of the
// length, resolution 16, under a transform node named `name` (unnamed when empty). Throws
// std::logic_error("invalid axis") for another axis.
OSG::NodeTransitPtr makeAxisNode(OSG::Real32 length, OSG::Real32 headRadius, OSG::Int32 axis, const std::string& name,
                                 bool xray);

// A dark grey ball at the origin and the axes "xAxis", "yAxis", "zAxis" of length `size` with head
// radius 0.15 size.
OSG::NodeTransitPtr makeCoordinateAxes(OSG::Real32 size, bool xray);

// A text label of edge `size` on the face of the cube from the origin to (size, size, size) that is
// normal to the axis (the face through the origin, or the far one), turned by `angle` in its
// plane, under a transform node named `name`; `doubleSided` adds a second label facing the other
// way. Throws std::logic_error("invalid axis") for an axis other than 0, 1, 2.
OSG::NodeTransitPtr makeLabeledAxisNode(OSG::Real32 size, OSG::Int32 axis, const std::string& name,
                                        OSG::Real32 transparency, bool farSide, bool doubleSided,
                                        const std::string& text, OSG::Real32 angle);

} // namespace OSGU
