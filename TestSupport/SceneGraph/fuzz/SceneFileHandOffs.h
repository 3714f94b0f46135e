// The mesh import helper's hand-offs, for the fuzzing: an input read as the calling program
// reads what its helper hands over (under the limits of the fuzzing's mesh import budget) and
// converted into nodes, and the seeds, hand-offs written of the mesh seeds' models and of a
// scene made here.
#pragma once

#include "OSGNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct aiScene;

namespace OSGFuzz
{

// The model whose hand-off an input is: a file of the hostile-file folder (hostileFileFolder()),
// so that the textures its materials name are looked for among its files.
const std::string& handedModel();

// A scene of what no seed model holds, as the import library would give it for handedModel():
// colours, three-component texture coordinates, points and lines, indices past the vertices, a
// mesh a node lists past the meshes, an image of texels and a compressed one, and materials that
// set every row of the mesh material table (OSGMeshMaterial.h), each to a value the conversion
// shows, besides one whose image is a file of the model's folder.
std::unique_ptr<aiScene> makeHandOffScene();

// Reads the bytes as a hand-off of a model lying in the hostile-file folder
// (hostileFileFolder()), whose files its materials may name, and converts the scene; null
// when they hold no scene within the limits or it has no meshes.
OSG::NodeTransitPtr readHandOffInput(const std::uint8_t* data, std::size_t size);

// Seeds of the hand-off fuzzing (file name "handoff-*", bytes): what the helper hands over for
// each mesh seed the import takes (nodes, meshes with normals and texture coordinates,
// materials, embedded images), imported in this process after the checks of the model file
// the helper's caller makes; and the hand-off of makeHandOffScene().
std::vector<std::pair<std::string, std::vector<OSG::UInt8>>> makeHandOffSeeds();

} // namespace OSGFuzz
