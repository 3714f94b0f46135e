#include "OSGMeshImportBudget.h"

#include "OSGLog.h"

#include <cstdlib>

namespace OSG
{

namespace
{

// The whole number above 0 and at most `most` that the variable holds, else `fallback`
// (told when the variable is set to something else).
UInt64 fromVariable(const char* name, UInt64 fallback, UInt64 most)
{
    const char* text = std::getenv(name);
    if(text == nullptr || *text == '\0')
        return fallback;
    char*                    end   = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if(end == text || *end != '\0' || value == 0 || value > most)
    {
        SWARNING << "mesh importer: " << name << "=\"" << text << "\" is no whole number from 1 to " << most
                 << "; it stays at " << fallback << "." << endLog;
        return fallback;
    }
    return static_cast<UInt64>(value);
}

} // namespace

MeshImportBudget MeshImportBudget::fromEnvironment()
{
    MeshImportBudget budget;
    budget.memoryBytes = fromVariable("OSG_MESH_IMPORT_MIB", DefaultMemoryBytes >> 20, UInt64(1) << 30) << 20;
    budget.seconds     = static_cast<UInt32>(fromVariable("OSG_MESH_IMPORT_SECONDS", DefaultSeconds, 86400));
    budget.maxNodes    = fromVariable("OSG_MESH_NODE_LIMIT", DefaultMaxNodes, UInt64(1) << 40);
    return budget;
}

} // namespace OSG
