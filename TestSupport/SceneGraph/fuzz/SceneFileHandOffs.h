// The mesh import helper's hand-offs, for the fuzzing: an input read as the calling program
// reads what its helper hands over (under the limits of the fuzzing's mesh import budget) and
// converted into nodes, and the seeds, hand-offs written of the mesh seeds' models.
#pragma once

#include "OSGNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OSGFuzz
{

// Reads the bytes as a hand-off of a model lying in the hostile-file folder
// (hostileFileFolder()), whose files its materials may name, and converts the scene; null
// when they hold no scene within the limits or it has no meshes.
OSG::NodeTransitPtr readHandOffInput(const std::uint8_t* data, std::size_t size);

// Seeds of the hand-off fuzzing (file name "handoff-*", bytes): what the helper hands over for
// each mesh seed the import takes (nodes, meshes with normals and texture coordinates,
// materials, embedded images), imported in this process after the checks of the model file
// the helper's caller makes; and a scene made here of what no seed model holds (colours,
// three-component texture coordinates, points and lines, indices past the vertices, a mesh
// a node lists past the meshes, every material property, an image of texels).
std::vector<std::pair<std::string, std::vector<OSG::UInt8>>> makeHandOffSeeds();

} // namespace OSGFuzz
