#include "OSGMeshSceneFileType.h"

#include "OSGLog.h"
#include "OSGMeshConversion.h"
#include "OSGMeshImportProcess.h"
#include "OSGMeshNesting.h"
#include "OSGRegularFile.h"
#include "OSGSceneFileHandler.h"

#include <assimp/Importer.hpp>

#include <algorithm>

namespace OSG
{

namespace
{

// The mesh formats offered, if the library reads them.
const Char8* const MeshSuffixes[] = {"3ds", "dae", "glb", "gltf", "obj", "off", "stl"};

} // namespace

MeshSceneFileType::MeshSceneFileType(std::vector<std::string> suffixes)
    : SceneFileType(std::move(suffixes), OSG_READ_SUPPORTED)
{}

MeshSceneFileType* MeshSceneFileType::create()
{
    Assimp::Importer         importer;
    std::vector<std::string> suffixes;
    for(const Char8* suffix : MeshSuffixes)
    {
        if(importer.IsExtensionSupported(suffix))
            suffixes.push_back(suffix);
    }
    return suffixes.empty() ? nullptr : new MeshSceneFileType(std::move(suffixes));
}

UInt64 MeshSceneFileType::maxModelBytes(const MeshImportBudget& budget)
{
    return std::min(budget.memoryBytes, SceneFileHandler::the()->getMaxFileBytes());
}

bool MeshSceneFileType::checkModel(const std::string& path, const MeshImportBudget& budget, std::string& reason)
{
    RegularFile file;
    return file.open(path, maxModelBytes(budget), reason) && checkMeshNesting(file, MaxMeshNesting, budget, reason);
}

NodeTransitPtr MeshSceneFileType::read(const std::string& path) const
{
    const MeshImportBudget& budget = SceneFileHandler::the()->getMeshImportBudget();
    std::string             reason;
    if(!checkModel(path, budget, reason))
    {
        SWARNING << "mesh importer: cannot read '" << printableForLog(path) << "': " << printableForLog(reason) << "."
                 << endLog;
        return NodeTransitPtr();
    }
    // What the import library does inside itself is bounded as a whole: by the helper
    // process's limits, or by those of a process that imports in itself.
    if(budget.inProcess)
        return MeshConversion::import(path, maxModelBytes(budget));
    return MeshImportProcess::run(path, budget, maxModelBytes(budget));
}

} // namespace OSG
