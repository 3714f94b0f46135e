// The path from a model file to nodes that an import in the program and an import through the
// helper process share: the import library's import of the file, and the conversion of its
// scene into a tree of Transform nodes (the file's node names and transforms) with a Geometry
// node per mesh (positions, normals - made from the faces where the file gives none: smooth
// where faces meet at a small angle, each face's own over sharp edges, whether or not the faces
// share corners -, colours, texture coordinates, indices) and SimpleMaterials shared by the
// meshes that use them. Textures are read only from the model's own folder. The helper imports
// and hands the scene over (OSGMeshHandOff.h); the calling program converts what it hands over
// as an import in the program converts its own scene.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGNode.h"

#include <functional>
#include <string>

struct aiScene;

namespace OSG
{

namespace MeshConversion
{

// The import itself, in this process, with no check of the model file before. Files the model
// names may have at most `maxFileBytes`; `filesOpened` is told the bytes of those opened so far,
// and the materials they define, as it opens one more.
OSG_SYSTEM_DLLMAPPING NodeTransitPtr
import(const std::string& path, UInt64 maxFileBytes,
       const std::function<void(UInt64 bytes, UInt64 materials)>& filesOpened = {});
// The import alone: `use` is given the import library's scene while it lives. False after
// logging why there is none.
OSG_SYSTEM_DLLMAPPING bool importScene(const std::string& path, UInt64 maxFileBytes,
                                       const std::function<void(UInt64 bytes, UInt64 materials)>& filesOpened,
                                       const std::function<void(const aiScene& scene)>&           use);
// The nodes of an imported scene; null after logging why there are none.
OSG_SYSTEM_DLLMAPPING NodeTransitPtr convert(const aiScene& scene, const std::string& path);

} // namespace MeshConversion

} // namespace OSG
