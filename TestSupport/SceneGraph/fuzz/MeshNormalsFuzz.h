// The fuzzing of the normals made for imported meshes whose file gives none (OSGMeshNormals.h):
// an input is read as meshes of a small text format, their normals are made as the import makes
// them, what must hold of the result is checked, and the meshes become nodes to be used as a
// viewer uses a loaded scene. One line each, numbers as strtof and strtoul read them:
//   v <x> <y> <z>      a position (nan and inf among them); every mesh has them all
//   f <i> <j> ...      a face of the current mesh listing positions by number from 0, of any
//                      count of corners (1 a point, 2 a line); a number past the positions is
//                      kept, and the mesh is then left as it is
//   o                  the faces after it belong to another mesh
//   n                  the current mesh has normals of its own, and is left as it is
//   s <degrees>        the smoothing angle (45, the import's, by default)
// Each mesh also holds texture coordinates and colours per vertex and a bone's weights, which
// must follow their vertex.
#pragma once

#include "OSGNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OSGFuzz
{

// Reads the bytes as meshes, makes the normals of those without, aborts where a result breaks
// what must hold (normals of unit length or zero, each face corner listing a copy of the vertex it
// listed with all it holds, no vertex twice with one normal, meshes that cannot have them left
// as they were, a corner's normal within the smoothing angle of its face's), and returns the
// meshes as nodes, their polygons cut into fans; null for an input without faces.
OSG::NodeTransitPtr readMeshNormalsInput(const std::uint8_t* data, std::size_t size);

// The folder of the committed seeds of the normals' fuzzing.
std::string meshNormalsSeedFolder();

} // namespace OSGFuzz
