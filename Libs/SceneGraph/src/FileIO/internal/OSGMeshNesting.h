// How deep the nodes of a glTF (text or binary) or COLLADA model nest, and how many nodes
// they become, found without recursion before the import library reads the file: it
// recurses once per level of nesting, so a file of a few hundred kilobytes could overflow
// any stack, and it copies a node for every listing of it (a child listed twice, a
// COLLADA node instanced twice, a node a scene lists twice), so a file of a kilobyte whose
// nodes each list the next one twice would become billions of nodes.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGMeshImportBudget.h"
#include "OSGNativeNesting.h"
#include "OSGRegularFile.h"

#include <string>

namespace OSG
{

// The deepest nesting of a model's nodes that is read. Its scene nests a few containers
// deeper (a root of the import library's, a mesh's node, its geometry, material, texture
// and image): so it stays within the native readers' limit, and a native file it is
// saved as reads.
inline constexpr UInt32 MaxMeshNesting = NativeNesting::MaxNesting - 8;

// False with a reason when the file is glTF or COLLADA (known by its content, whatever
// its name) and its nodes nest deeper than `limit` levels (children, or the nodes a
// COLLADA node instances), a node holds itself, the file's JSON or XML nests deeper than
// `limit`, or its nodes are more than the budget's node limit: the nodes of the file, or
// those it becomes from all its roots, each node copied once per listing; also when its
// glTF text is no valid JSON. Other files pass.
OSG_SYSTEM_DLLMAPPING bool checkMeshNesting(const RegularFile& file, UInt32 limit, const MeshImportBudget& budget,
                                            std::string& reason);

} // namespace OSG
