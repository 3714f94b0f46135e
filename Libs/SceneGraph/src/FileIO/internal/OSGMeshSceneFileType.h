// Mesh formats read through the mesh import library (assimp): obj, stl, off, 3ds, dae,
// gltf and glb, as far as the installed library reads them. Each file becomes a tree of
// Transform nodes (the file's node names and transforms) with a Geometry node per mesh
// (positions, normals - made from the faces where the file gives none: smooth where faces meet
// at a small angle, each face's own over sharp edges, whether or not the faces share corners -,
// colours, texture coordinates, indices) and SimpleMaterials shared by the meshes that use them.
// Files the mesh refers to (materials, buffers) are read only from the model's own folder.
// Read-only.
// A model is checked before the import and imported under the budget of
// SceneFileHandler::getMeshImportBudget(), by default in a helper process (MeshImportProcess).
#pragma once

#include "OSGMeshImportBudget.h"
#include "OSGNativeSceneBuilder.h"
#include "OSGSceneFileType.h"

#include <functional>

struct aiScene;

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MeshSceneFileType : public SceneFileType
{
  public:
    // The deepest nesting of a model's nodes that is read. Its scene nests a few containers
    // deeper (a root of the import library's, a mesh's node, its geometry, material, texture
    // and image): so it stays within the native readers' limit, and a native file it is
    // saved as reads.
    static constexpr UInt32 MaxNesting = NativeSceneBuilder::MaxNesting - 8;

    // Null when the mesh import library reads none of the formats.
    static MeshSceneFileType* create();

    const Char8* getName() const override { return "mesh importer"; }

    // The most bytes a model file, and each file it names, may have under `budget`.
    static UInt64 maxModelBytes(const MeshImportBudget& budget);
    // The check of a model file before the import library sees it: a regular file of at most
    // maxModelBytes(), whose nodes nest no deeper than MaxNesting and do not become more than
    // the budget holds, counted with a copy for each listing. False with `reason`.
    static bool    checkModel(const std::string& path, const MeshImportBudget& budget, std::string& reason);
    NodeTransitPtr read(const std::string& path) const override;

    // The import itself, in this process, with no check of the model file before: the
    // helper process's work. Files the model names may have at most `maxFileBytes`;
    // `filesOpened` is told the bytes of those opened so far as it opens one more.
    static NodeTransitPtr import(const std::string& path, UInt64 maxFileBytes,
                                 const std::function<void(UInt64 bytes)>& filesOpened = {});
    // The import alone: `use` is given the import library's scene while it lives. False after
    // logging why there is none.
    static bool importScene(const std::string& path, UInt64 maxFileBytes,
                            const std::function<void(UInt64 bytes)>&         filesOpened,
                            const std::function<void(const aiScene& scene)>& use);
    // The nodes of an imported scene; null after logging why there are none.
    static NodeTransitPtr convert(const aiScene& scene, const std::string& path);

  private:
    explicit MeshSceneFileType(std::vector<std::string> suffixes);
};

} // namespace OSG
