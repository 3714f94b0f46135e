// Mesh formats read through the mesh import library (assimp): obj, stl, off, 3ds, dae,
// gltf and glb, as far as the installed library reads them. Read-only. A model is checked
// before the import and imported under the budget of SceneFileHandler::getMeshImportBudget(),
// by default in a helper process (MeshImportProcess), else in this process; both convert the
// import library's scene into nodes alike (OSGMeshConversion.h).
#pragma once

#include "OSGMeshImportBudget.h"
#include "OSGSceneFileType.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MeshSceneFileType : public SceneFileType
{
  public:
    // Null when the mesh import library reads none of the formats.
    static MeshSceneFileType* create();

    const Char8* getName() const override { return "mesh importer"; }

    // The most bytes a model file, and each file it names, may have under `budget`.
    static UInt64 maxModelBytes(const MeshImportBudget& budget);
    // The check of a model file before the import library sees it: a regular file of at most
    // maxModelBytes(), whose nodes nest no deeper than MaxMeshNesting and do not become more than
    // the budget holds, counted with a copy for each listing. False with `reason`.
    static bool    checkModel(const std::string& path, const MeshImportBudget& budget, std::string& reason);
    NodeTransitPtr read(const std::string& path) const override;

  private:
    explicit MeshSceneFileType(std::vector<std::string> suffixes);
};

} // namespace OSG
