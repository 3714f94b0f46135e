// Mesh formats read through the mesh import library (assimp): obj, stl, off, 3ds, dae,
// gltf and glb, as far as the installed library reads them. Each file becomes a tree of
// Transform nodes (the file's node names and transforms) with a Geometry node per mesh
// (positions, normals - the faces' own where the file gives none -, colours, texture
// coordinates, indices) and SimpleMaterials shared by the meshes that use them. Files the mesh refers to (materials, buffers) are
// read only from the model's own folder. Read-only.
#pragma once

#include "OSGSceneFileType.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MeshSceneFileType : public SceneFileType
{
  public:
    // Null when the mesh import library reads none of the formats.
    static MeshSceneFileType* create();

    const Char8*   getName() const override { return "mesh importer"; }
    NodeTransitPtr read(const std::string& path) const override;

  private:
    explicit MeshSceneFileType(std::vector<std::string> suffixes);
};

} // namespace OSG
