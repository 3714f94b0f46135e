// Sets the scene-file handler's mesh import budget (or the most bytes a scene file may
// have) for the lifetime of the object and puts back the one before.
#pragma once

#include "OSGSceneFileHandler.h"

#include <functional>

namespace OSGTest
{

class ScopedMeshImportBudget
{
  public:
    // `change` edits a copy of the budget in force.
    explicit ScopedMeshImportBudget(const std::function<void(OSG::MeshImportBudget&)>& change)
        : _before(OSG::SceneFileHandler::the()->getMeshImportBudget())
    {
        OSG::MeshImportBudget budget = _before;
        change(budget);
        OSG::SceneFileHandler::the()->setMeshImportBudget(budget);
    }
    ~ScopedMeshImportBudget() { OSG::SceneFileHandler::the()->setMeshImportBudget(_before); }

    ScopedMeshImportBudget(const ScopedMeshImportBudget&)            = delete;
    ScopedMeshImportBudget& operator=(const ScopedMeshImportBudget&) = delete;

  private:
    OSG::MeshImportBudget _before;
};

class ScopedMaxFileBytes
{
  public:
    explicit ScopedMaxFileBytes(OSG::UInt64 bytes) : _before(OSG::SceneFileHandler::the()->getMaxFileBytes())
    {
        OSG::SceneFileHandler::the()->setMaxFileBytes(bytes);
    }
    ~ScopedMaxFileBytes() { OSG::SceneFileHandler::the()->setMaxFileBytes(_before); }

    ScopedMaxFileBytes(const ScopedMaxFileBytes&)            = delete;
    ScopedMaxFileBytes& operator=(const ScopedMaxFileBytes&) = delete;

  private:
    OSG::UInt64 _before;
};

} // namespace OSGTest
