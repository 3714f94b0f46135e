#pragma once
// Materials for marker geometry: the see-through (x-ray) two-pass form of a chunk material, and a
// plain diffuse colour put on a node's material group.

#include "OSGColor.h"
#include "OSGMaterial.h"
#include "OSGMultiPassMaterial.h"
#include "OSGNode.h"

namespace OSGU {

// A two-pass material made of two independent deep copies of `material` (which stays untouched):
// the first drawn on every second pixel (a one-pixel checkerboard stipple) whatever lies in front
// of it, the second depth-tested as usual, so the object stays faintly visible behind other
// geometry. Null, logged, for a null material or one that is not a chunk material.
OSG::MultiPassMaterialTransitPtr makeXRayMaterial(OSG::Material* material);

// Gives the material group of the node (its own core, else its first child's) a simple material of
// the diffuse colour, in the see-through form when `xray` is set. Nothing happens without such a
// material group.
void setDiffuseMaterial(OSG::NodeRecPtr node, const OSG::Color3f& diffuse, bool xray);

} // namespace OSGU
