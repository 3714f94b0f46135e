#pragma once
// Walks of the selection through the scene tree: from a node to the next or previous geometry
// object in depth-first pre-order. A group whose children hold two or more geometry objects counts
// as one object of several parts and comes before its first part. The model's "TOOLS" branch ends
// the next walk and "FILE_ROOT" bounds the previous one; a walk that finds nothing yields its start.

#include "OSGNode.h"

namespace SelectionWalk {

// The node's core is a Geometry or derives from it.
bool isGeometryNode(const OSG::Node* node);
// The node's name equals `name` as a whole.
bool hasName(OSG::Node* node, const char* name);

// Whether the subtree of `child` (not itself a geometry node) holds a geometry node, searched
// depth-first, children in order, never entering a node named "TOOLS".
bool holdsGeometry(OSG::Node* child);
// The node's children that are geometry nodes plus its other children whose subtree holds one.
unsigned geometryCount(OSG::Node* node);

// The next (previous) geometry object after (before) `start`; `start` when there is none.
OSG::Node* nextGeometryObject(OSG::Node* start);
OSG::Node* previousGeometryObject(OSG::Node* start);

} // namespace SelectionWalk
