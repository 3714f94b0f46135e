// What one mesh import may cost as a whole: the import library allocates and loops inside
// itself where no scan of the file beforehand can bound it, so a model is imported by a
// helper process of its own that runs under a memory and a time limit and hands the scene
// back as a native binary scene file. The scene-file handler holds the budget in force.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

struct OSG_SYSTEM_DLLMAPPING MeshImportBudget
{
    // A model of a million triangles takes about 600 MiB and 7 to 10 s of processor time to
    // import (bench/meshimport): room for it, while a hostile file is stopped well within 30 s.
    static constexpr UInt64 DefaultMemoryBytes = UInt64(2) << 30;
    static constexpr UInt32 DefaultSeconds     = 20;
    // Real models have some thousands; the import library spends about 70 us and 1 KiB on
    // each, and this program as much again.
    static constexpr UInt64 DefaultMaxNodes = 100000;

    // The address space of the helper process, and the most bytes the model file, a file
    // it names, and the scene handed back may have.
    UInt64 memoryBytes = DefaultMemoryBytes;
    // Processor time of the helper process; it is stopped after twice that on the clock.
    UInt32 seconds = DefaultSeconds;
    // The most nodes a model may become once every node it lists more than once is copied
    // for each listing (checked on the file before the import).
    UInt64 maxNodes = DefaultMaxNodes;
    // Imports in the calling process instead, bounded by the checks of the file alone:
    // for a process with limits of its own (a fuzzer).
    bool inProcess = false;
    // The helper program; empty: OSGMeshImport in the bin/ folder beside the scene-graph
    // library's lib/ folder, where the build and the installation put it.
    std::string helper;

    // The defaults, with the sizes and counts the environment gives: OSG_MESH_IMPORT_MIB,
    // OSG_MESH_IMPORT_SECONDS and OSG_MESH_NODE_LIMIT (whole numbers above 0; another value
    // is told and the default kept).
    static MeshImportBudget fromEnvironment();
};

} // namespace OSG
