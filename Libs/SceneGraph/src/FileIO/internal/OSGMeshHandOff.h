// How the mesh import helper hands an imported model to the calling program: what the
// conversion into nodes reads of the import library's scene (nodes, meshes, the materials'
// colours and diffuse texture, embedded images), as flat arrays in a file of its own. The
// calling program reads it back into the import library's own types and converts it once, as
// an import in the program itself does. The helper read a model nobody checked, so the reader
// trusts nothing in the file: every count is checked against the bytes that follow and what
// it makes against the memory budget, every string against the library's string length, and
// the nodes must form one tree within the import's nesting and node limits.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGMeshImportBudget.h"

#include <functional>
#include <memory>
#include <string>

struct aiScene;

namespace OSG
{

namespace MeshHandOff
{

// What a hand-off may make.
struct Limits
{
    UInt64 memoryBytes = 0; // of the scene it becomes
    UInt64 maxNodes    = 0;
    UInt32 maxDepth    = 0; // levels of nodes, the root's being 1
};

// What a hand-off may make under a mesh import's budget: its memory, its nodes and a root the
// import may add, the nesting of models the import reads and that root.
OSG_SYSTEM_DLLMAPPING Limits limitsFor(const MeshImportBudget& budget);

// A scene read back; it is released on a stack deep enough for its nesting.
struct SceneRelease
{
    void operator()(aiScene* scene) const;
};
using ScenePtr = std::unique_ptr<aiScene, SceneRelease>;

// Writes what the conversion reads of `scene` to `path`, at most `maxBytes`; false with
// `error`.
OSG_SYSTEM_DLLMAPPING bool write(const aiScene& scene, const std::string& path, UInt64 maxBytes, std::string& error);

// The scene `size` bytes at `data` hold, or null with `error` when they hold none within
// `limits`.
OSG_SYSTEM_DLLMAPPING ScenePtr read(const UInt8* data, UInt64 size, const Limits& limits, std::string& error);

// Maps the file at `path` and reads it; null with `error`.
OSG_SYSTEM_DLLMAPPING ScenePtr readFile(const std::string& path, const Limits& limits, std::string& error);

} // namespace MeshHandOff

} // namespace OSG
