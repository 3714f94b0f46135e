// Files that scenes and models name, for the fuzzing: a folder of the files a model may
// refer to (its material file and image, and names of every hostile kind: named pipes,
// a link to a device, folders, small images declaring huge sizes, a buffer larger than
// memory), mesh files read from it as a user opens a model, and the seeds that name those
// files.
#pragma once

#include "OSGMeshImportBudget.h"
#include "OSGNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OSGFuzz
{

// The folder, "hostile-files/" in the working folder, made with its files on first use.
const std::string& hostileFileFolder();

// The mesh import's budget of the fuzzing: in the fuzzer's own process, whose memory
// limit (2 GiB) stands in for the helper's, with room for the fuzzer itself; the node limit
// stays below the nodes the seeds list too often, and keeps each scene's use within libFuzzer's
// timeout.
void useFuzzingMeshImportBudget(OSG::MeshImportBudget& budget);

// Reads the bytes as a mesh file lying in that folder (its format known by its content);
// null when they are no model the importer reads.
OSG::NodeTransitPtr readMeshInput(const std::uint8_t* data, std::size_t size);

// Seeds of the mesh fuzzing (file name, bytes): textured models in each format, and
// models naming each hostile kind of file, nesting beyond the readers' limit, or listing
// nodes more often than a model may become.
std::vector<std::pair<std::string, std::vector<OSG::UInt8>>> makeMeshSeeds();

// Scenes with a stage of the stage library whose shader folder holds hostile files under
// every name a stage expects; none when that library is not loaded.
std::vector<OSG::NodeRecPtr> makeShaderFolderScenes();

} // namespace OSGFuzz
